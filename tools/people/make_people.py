#!/usr/bin/env python3
"""Writes the ministers, leaders and research teams of every country that tools/people/people.txt
lists (the majors' are written by hand), and those countries' rows of data/db/randomleaders.csv.

    tools/people/make_people.py [DATA_FOLDER]

Per country, in proportion to its industry (tools/map/world/economy.txt):
  db/ministers/<tag>.csv   the ten posts of the ruling cabinet and 0 to 3 replacements;
  db/leaders/<tag>.csv     generals (one for about three home divisions), an admiral and an air
                           commander from 10 IC;
  db/tech/teams/<tag>.csv  one research team, two from 10 IC, three from 20 IC;
  db/randomleaders.csv     two to four names for the leaders the country raises later (the rows
                           after the marker line; the lines above it are written by hand).
Ids are 20000 + 100 x the country's place in the list + the row's number, so they meet no
hand-written id. The portraits come from tools/make_widget_gfx (its "portraits" lines read these
tables). Running the tool again gives the same bytes.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
WORLD = os.path.join(HERE, "..", "map", "world")
MARKER = "# Made by tools/people/make_people.py from here on: change its tables, not these rows.\n"

POSTS = ["Head of State", "Head of Government", "Foreign Minister", "Minister of Armament",
         "Minister of Security", "Head of Military Intelligence", "Chief of Staff", "Chief of Army",
         "Chief of Navy", "Chief of Air Force"]
# The personalities each post may take (data/db/ministers/minister_modifiers.txt).
PERSONALITIES = [
    ["weary_stiff_neck", "stern_imperialist"],
    ["resigned_generalissimo", "old_admiral"],
    ["great_compromiser", "great_compromiser", "iron_fisted_brute"],
    ["resource_industrialist", "laissez_faire_capitalist"],
    ["man_of_the_people", "prince_of_terror"],
    ["dismal_enigma", "technical_specialist"],
    ["school_of_defence", "school_of_manoeuvre"],
    ["elastic_defence_doctrine", "armoured_spearhead_doctrine"],
    ["decisive_battle_doctrine", "open_seas_doctrine"],
    ["air_superiority_doctrine", "carpet_bombing_doctrine"],
]
LOYALTIES = ["High", "Medium", "Very High", "Medium", "High"]
# Research teams: name pattern, picture, research types.
TEAMS = [
    ("{} Works", "TM_WORKS", "mechanics;general_equipment;artillery"),
    ("{} Aircraft", "TM_AIR", "aeronautics;aircraft_testing;piloting"),
    ("{} Institute", "TM_LAB", "chemistry;mathematics;electronics"),
]


class Names:
    """Names of one tongue drawn without repeats from a generator seeded by the country's tag."""

    def __init__(self, tongue, tag):
        self.order, self.given, self.family = tongue
        self.state = sum(ord(c) * 31 ** i for i, c in enumerate(tag)) & 0x7FFFFFFF
        self.used = set()

    def draw(self, n):
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return (self.state >> 8) % n

    def person(self):
        while True:
            given = self.given[self.draw(len(self.given))]
            family = self.family[self.draw(len(self.family))]
            name = given + " " + family if self.order == "given" else family + " " + given
            if name not in self.used and len(self.used) < len(self.given) * len(self.family):
                self.used.add(name)
                return name

    def family_name(self):
        while True:
            family = self.family[self.draw(len(self.family))]
            if family not in self.used:
                self.used.add(family)
                return family


def read_description(path):
    tongues, countries = {}, []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith(";"):
                continue
            words = line.split()
            if words[0] == "tongue":
                head, given, family = line.split("|")
                _, name, order = head.split()
                if order not in ("given", "family"):
                    sys.exit("make_people: tongue %s: order %s" % (name, order))
                tongues[name] = (order, given.split(), family.split())
            elif words[0] == "country":
                tag, tongue, ideology = words[1:4]
                if tongue not in tongues:
                    sys.exit("make_people: %s speaks %s, which has no names" % (tag, tongue))
                countries.append((tag, tongue, ideology))
            else:
                sys.exit("make_people: unknown line: " + line)
    return tongues, countries


def read_industry(path):
    ic = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            words = line.split()
            if len(words) > 2 and words[0] == "economy":
                ic[words[1]] = float(words[2])
    return ic


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def ministers(tag, ideology, base, ic, names):
    rows = [tag + ";Ruling Cabinet - Start;Name;Year;Ideology;Personality;Loyalty;Picture\n"]
    for post, title in enumerate(POSTS):
        choices = PERSONALITIES[post]
        personality = choices[names.draw(len(choices))]
        loyalty = LOYALTIES[names.draw(len(LOYALTIES))]
        mid = base + 1 + post
        rows.append("%d;%s;%s;36;%s;%s;%s;M%d\n" % (mid, title, names.person(), ideology, personality, loyalty, mid))
    replacements = 0 if ic < 5 else 1 if ic < 15 else 2 if ic < 40 else 3
    if replacements:
        rows.append("0;Replacements;;;;;;\n")
    # The posts a new government fills first: head of government, foreign minister, armament.
    for r in range(replacements):
        post = [1, 2, 3][r]
        mid = base + 51 + r
        personality = PERSONALITIES[post][-1]
        rows.append("%d;%s;%s;%d;%s;%s;Medium;M%d\n" % (mid, POSTS[post], names.person(), 38 + r, ideology, personality, mid))
    return "".join(rows)


def leaders(tag, base, ic, names):
    rows = ["Name;Id;Country;Rank 3 year;Rank 2 year;Rank 1 year;Rank 0 year;Ideal rank;Max skill;Traits;"
            "Skill;Experience;Loyalty;Type;Picture;Start year;End year\n"]
    divisions = max(2, min(12, 2 + int(ic) // 4))  # the map tool's home army
    kinds = [0] * max(1, (divisions + 1) // 3)
    if ic >= 10:
        kinds += [1, 2]
    for n, kind in enumerate(kinds):
        lid = base + 1 + n
        skill = 1 + names.draw(3)
        rows.append("%s;%d;%s;36;38;40;42;3;%d;0;%d;0;1;%d;L%d;36;50\n" % (names.person(), lid, tag, skill + 2, skill, kind, lid))
    return "".join(rows)


def teams(tag, base, ic, names):
    rows = [tag + ";Name;Picture;Skill;Start year;End year;Research types\n"]
    count = 1 if ic < 10 else 2 if ic < 20 else 3
    skill = min(5, 2 + int(ic) // 10)
    for n in range(count):
        pattern, picture, types = TEAMS[n]
        rows.append("%d;%s;%s;%d;33;50;%s\n" % (base + 1 + n, pattern.format(names.family_name()), picture, skill, types))
    return "".join(rows)


def random_leaders(tag, ic, names):
    count = 2 + (ic >= 10) + (ic >= 30)
    return "".join("%s;%s\n" % (tag, names.person()) for _ in range(count))


def main():
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "data")
    tongues, countries = read_description(os.path.join(HERE, "people.txt"))
    industry = read_industry(os.path.join(WORLD, "economy.txt"))
    pool = []
    for place, (tag, tongue, ideology) in enumerate(countries):
        if tag not in industry:
            sys.exit("make_people: %s has no row in economy.txt" % tag)
        ic = industry[tag]
        base = 20000 + 100 * place
        names = Names(tongues[tongue], tag)
        file = tag.lower() + ".csv"
        write(os.path.join(data, "db", "ministers", file), ministers(tag, ideology, base, ic, names))
        write(os.path.join(data, "db", "leaders", file), leaders(tag, base, ic, names))
        write(os.path.join(data, "db", "tech", "teams", file), teams(tag, base, ic, names))
        pool.append(random_leaders(tag, ic, names))
    path = os.path.join(data, "db", "randomleaders.csv")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    hand = text.split(MARKER)[0]
    if not hand.endswith("\n"):
        hand += "\n"
    write(path, hand + MARKER + "".join(pool))


if __name__ == "__main__":
    main()
