#!/usr/bin/env python3
"""Finds names local to a game source file that another file of its folder also defines.

The test tree compiles each folder of src/ in unity batches (CMakeLists.txt): there two local
functions of one name but different parameters do not clash, they overload, and a call in the
later file can silently reach the earlier file's function. So a local name (in an unnamed
namespace, or a file-scope `static`) is defined by one batched file of a folder only, and is not
a name of a namespace of the folder's headers that a batched file opens with `using namespace`
(which reaches the later files of its batch as well). Files of
VQ_UNITY_ALONE and folders of VQ_UNITY_OFF are compiled on their own and left out.

The test binaries' files are checked alike (test_clashes).

Usage: scripts/unity_names.py [TOP]   (exit status 1 when a name is defined twice)
"""
import os
import re
import sys

TOP = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

DECLARATION = re.compile(
    r'^(?:template\s*<[^>]*>\s*)?(?:(?:static|inline|constexpr|const|extern)\s+)*'
    r'[\w:<>,*& ]*?\b(\w+)\s*(?:\(|=|\[|\{|;)')
TYPE = re.compile(r'^(?:struct|class|union|enum(?:\s+class)?|using)\s+(?:\w+::)*(\w+)')
CONSTANT = re.compile(r'\b(k[A-Z]\w*)\s*(?:=|\[)')
USING = re.compile(r'^using namespace (\w+);', re.M)
KEYWORDS = {'return', 'if', 'for', 'while', 'switch', 'namespace', 'operator', 'sizeof', 'static_assert'}


def cmake_list(text, name):
    m = re.search(r'set\(%s\b(.*?)\)' % name, text, re.S)
    return m.group(1).split() if m else []


def local_names(path, namespace=r'', statics=True, lines=None):
    """Names declared at the top level of the file's unnamed namespaces, and file-scope statics;
    with a namespace's name, those declared at the top level of that namespace. With a dict as
    lines, each name's declaring line is kept there too."""
    names = set()
    inside = False
    depth = 0
    opening = re.compile(r'^namespace\s*%s\s*\{' % namespace)
    with open(path, encoding='utf-8', errors='replace') as f:
        for line in f:
            code = re.sub(r'"(?:\\.|[^"\\])*"', '""', line.split('//')[0].rstrip())
            if not inside and depth == 0 and opening.match(code):
                inside = True
                continue
            if inside and depth == 0 and re.match(r'^\}', code):
                inside = False
                continue
            top = depth == 0 and (inside or (statics and code.startswith('static ')))
            if top and code and not code[0].isspace():
                kind = TYPE.match(code)
                found = []
                if kind:
                    found.append(kind.group(1))
                else:
                    m = DECLARATION.match(code)
                    if m and m.group(1) not in KEYWORDS:
                        found.append(m.group(1))
                    found += CONSTANT.findall(code)
                names.update(found)
                if lines is not None:
                    for name in found:
                        lines.setdefault(name, code.strip())
            depth += code.count('{') - code.count('}')
    return names


def test_clashes():
    """The same for the test binaries, each of which batches every file under its folder of tests/:
    a local name is declared by one file only, unless every file declares it alike (an alias such
    as `namespace fs = std::filesystem;`). The test macros are left out."""
    clashes = []
    tests = os.path.join(TOP, 'tests')
    for binary in sorted(os.listdir(tests)):
        where = os.path.join(tests, binary)
        if binary == 'support' or not os.path.isdir(where):
            continue
        owners = {}
        for folder, _, files in sorted(os.walk(where)):
            for name in sorted(files):
                if not name.endswith('.cpp'):
                    continue
                path = os.path.join(folder, name)
                lines = {}
                for local in local_names(path, lines=lines):
                    if local == 'namespace' or re.fullmatch(r'[A-Z_]+', local):
                        continue
                    owners.setdefault(local, []).append((os.path.relpath(path, where), lines.get(local)))
        for local, files in sorted(owners.items()):
            if len(files) > 1 and len({line for _, line in files}) > 1:
                clashes.append('tests/%s: %s in %s' % (binary, local, ', '.join(f for f, _ in files)))
    return clashes


def main():
    with open(os.path.join(TOP, 'CMakeLists.txt')) as f:
        cmake = f.read()
    folders = cmake_list(cmake, 'VQ_SUBSYSTEMS')
    off = set(cmake_list(cmake, 'VQ_UNITY_OFF'))
    alone = set(cmake_list(cmake, 'VQ_UNITY_ALONE'))
    clashes = []
    for folder in folders:
        if folder in off:
            continue
        where = os.path.join(TOP, 'src', folder)
        if not os.path.isdir(where):
            continue
        owners = {}
        used = {}  # namespaces a batched file opens to the files after it with `using namespace`
        for name in sorted(os.listdir(where)):
            relative = folder + '/' + name
            if not name.endswith('.cpp') or relative in alone:
                continue
            for local in local_names(os.path.join(where, name)):
                owners.setdefault(local, []).append(name)
            with open(os.path.join(where, name), encoding='utf-8', errors='replace') as f:
                for namespace in USING.findall(f.read()):
                    used.setdefault(namespace, []).append(name)
        for namespace, users in sorted(used.items()):
            for header in sorted(os.listdir(where)):
                if not header.endswith('.h'):
                    continue
                for member in local_names(os.path.join(where, header), namespace, statics=False):
                    for owner in owners.get(member, []):
                        clashes.append('src/%s: %s in %s and namespace %s (%s, opened by %s)' %
                                       (folder, member, owner, namespace, header, ', '.join(users)))
        for local, files in sorted(owners.items()):
            if len(files) > 1:
                clashes.append('src/%s: %s in %s' % (folder, local, ', '.join(files)))
    clashes += test_clashes()
    for clash in clashes:
        print('local name defined twice in one folder\'s unity batches: ' + clash, file=sys.stderr)
    return 1 if clashes else 0


if __name__ == '__main__':
    sys.exit(main())
