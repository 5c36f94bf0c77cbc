#!/usr/bin/env python3
"""Writes the nine technology area files of data/db/tech and their text rows in
data/config/tech_names.csv from the tree description tools/tech/tree.txt.

    tools/tech/make_tech.py [DATA_FOLDER]

The description holds one "area" line per area and one "app" line per application:

    area FILE AREA_ID CATEGORY EVENT_ID NAME_KEY English name

EVENT_ID is the scripted event the area's tree marks beside its first application, or "-" for
none.
    app ID YEAR KEY | English name | Short name | required ids or - | components | effects

A component is "research_type difficulty KEY_SUFFIX English name" (a "*" after the difficulty
doubles its time); components are separated by ",". An effect is "type [which] value [when]";
effects are separated by ";". Running the tool again gives the same bytes.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
COLUMNS, ROW_STEP, COLUMN_STEP, LEFT, TOP = 4, 44, 120, 40, 60
LANGUAGES = 10


def text_row(key, english):
    return key + ";" + ";".join([english] * LANGUAGES) + ";x\n"


def read_tree(path):
    areas = []
    with open(path, encoding="utf-8") as description:
        for number, line in enumerate(description, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            word = line.split()[0]
            if word == "area":
                _, file, area_id, category, event_id, key, *name = line.split()
                areas.append({"file": file, "id": int(area_id), "category": category, "event": None if event_id == "-" else int(event_id),
                              "key": key, "name": " ".join(name), "apps": []})
            elif word == "app":
                head, english, short, required, components, effects = [p.strip() for p in line.split("|")]
                _, app_id, year, key = head.split()
                comps = []
                for part in components.split(","):
                    kind, difficulty, suffix, *words = part.split()
                    comps.append({"type": kind, "difficulty": int(difficulty.rstrip("*")),
                                  "double": difficulty.endswith("*"), "key": key + "_" + suffix, "name": " ".join(words)})
                if not 1 <= len(comps) <= 5:
                    sys.exit(f"{path}:{number}: an application has one to five components")
                areas[-1]["apps"].append({
                    "id": int(app_id), "year": int(year), "key": key, "name": english, "short": short,
                    "required": [] if required == "-" else [int(r) for r in required.split()],
                    "components": comps,
                    "effects": [e.split() for e in effects.split(";") if e.strip() and e.strip() != "-"]})
            else:
                sys.exit(f"{path}:{number}: unknown line")
    return areas


def effect_line(words):
    kind, rest = words[0], words[1:]
    if len(rest) == 1:
        return f"command = {{ type = {kind} value = {rest[0]} }}"
    if len(rest) == 2:
        return f"command = {{ type = {kind} which = {rest[0]} value = {rest[1]} }}"
    return f"command = {{ type = {kind} which = {rest[0]} value = {rest[1]} when = {rest[2]} }}"


def write_area(area):
    out = [f"# {area['category']}: the {area['name'].lower()} research area, made by tools/tech/make_tech.py "
           "from tools/tech/tree.txt.\n",
           "technology = {\n",
           f"\tid = {area['id']}\n",
           f"\tname = {area['key']}\n",
           f"\tdesc = {area['key']}_DESC\n",
           f"\tcategory = {area['category']}\n",
           f"\tlabel = {{ tag = {area['key']}_LABEL position = {{ x = 20 y = 10 }} }}\n"]
    if area["event"] is not None:
        out.append(f"\tevent = {{ id = {area['event']} technology = {area['apps'][0]['id']} "
                   "position = { x = 20 y = 200 } }\n")
    for index, app in enumerate(area["apps"]):
        x = LEFT + COLUMN_STEP * (index % COLUMNS)
        y = TOP + ROW_STEP * (index // COLUMNS)
        out += ["\tapplication = {\n", f"\t\tid = {app['id']}\n", f"\t\tname = {app['key']}\n",
                f"\t\tdesc = {app['key']}_DESC\n", f"\t\tposition = {{ x = {x} y = {y} }}\n", f"\t\tyear = {app['year']}\n"]
        for number, comp in enumerate(app["components"], 1):
            double = " double_time = yes" if comp["double"] else ""
            out.append(f"\t\tcomponent = {{ id = {app['id'] * 10 + number} name = {comp['key']} type = {comp['type']} "
                       f"difficulty = {comp['difficulty']}{double} }}\n")
        if app["required"]:
            out.append("\t\trequired = { " + " ".join(str(r) for r in app["required"]) + " }\n")
        if app["effects"]:
            out.append("\t\teffects = {\n")
            out += ["\t\t\t" + effect_line(e) + "\n" for e in app["effects"]]
            out.append("\t\t}\n")
        out.append("\t}\n")
    out.append("}\n")
    return "".join(out)


def area_rows(area):
    rows = [text_row(area["key"], area["name"]), text_row(area["key"] + "_DESC", f"Research in {area['name'].lower()}."),
            text_row(area["key"] + "_LABEL", area["name"])]
    for app in area["apps"]:
        rows += [text_row(app["key"], app["name"]), text_row("SHORT_" + app["key"], app["short"]),
                 text_row(app["key"] + "_DESC", app["name"] + ".")]
        rows += [text_row(c["key"], c["name"]) for c in app["components"]]
    return rows


def main():
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "data")
    areas = read_tree(os.path.join(HERE, "tree.txt"))
    ids = [a["id"] for area in areas for a in area["apps"]]
    if len(ids) != len(set(ids)):
        sys.exit("tree.txt: an application id is used twice")
    for area in areas:
        if len(area["apps"]) > 99:
            sys.exit("tree.txt: too many applications in " + area["category"])
        with open(os.path.join(data, "db", "tech", area["file"]), "w", encoding="utf-8", newline="\n") as out:
            out.write(write_area(area))
    # The research type rows and the header stay; the areas' rows are written anew after them.
    names = os.path.join(data, "config", "tech_names.csv")
    with open(names, encoding="utf-8") as existing:
        kept = [line for line in existing if line.startswith("#") or line.startswith("RT_")]
    with open(names, "w", encoding="utf-8", newline="\n") as out:
        out.writelines(kept)
        for area in areas:
            out.writelines(area_rows(area))


if __name__ == "__main__":
    main()
