#!/usr/bin/env python3
"""Writes the ready layout templates of this folder: for every installed page
format (the Formats section of ../OrvalisV47.reg) and both orientations, the
map page, the assembly table, the legend and the instructions, named as the
MEP settings build the names (Modele + kind + format + orientation).

    python3 config/layouts/generate.py

Each file is a layout description (format in ../README.md); edit a file by
hand, or change this script and run it again."""
import os
import re
from xml.sax.saxutils import escape, quoteattr

HERE = os.path.dirname(os.path.abspath(__file__))
REG = os.path.join(HERE, "..", "OrvalisV47.reg")


def settings():
    text = open(REG, encoding="utf-8-sig").read()
    sections, current = {}, None
    for line in text.splitlines():
        m = re.match(r"^\[(.*)\]$", line)
        if m:
            current = sections.setdefault(m.group(1).split("\\")[-1], {})
        elif current is not None:
            m = re.match(r'^"([^"]*)"=(.*)$', line)
            if m:
                value = m.group(2)
                if value.startswith('"') and value.endswith('"'):
                    value = value[1:-1].replace("\\\\", "\\")
                current[m.group(1)] = value
    return sections


def num(v):
    return ("%.2f" % v).rstrip("0").rstrip(".")


def block(kind, x, y, w, h, text=None, **attrs):
    a = " ".join("%s=%s" % (k.replace("_", "-"), quoteattr(str(v) if not isinstance(v, float) else num(v)))
                 for k, v in attrs.items())
    head = '  <%s x="%s" y="%s" width="%s" height="%s"%s' % (kind, num(x), num(y), num(w), num(h), (" " + a) if a else "")
    return head + ("/>" if text is None else ">%s</%s>" % (escape(text), kind))


def page(mep, w, h, s):
    """The map page: the map over the whole sheet (the sheet is the page with
    its overlaps and bands at the atlas scale), the texts the printing fills
    over it."""
    t = lambda name, x, y, bw, bh, size, text="", **k: block(
        "text", x, y, bw, bh, text, name=mep[name], size=size * s, fill="#FFFFFF", **k)
    return [
        block("map", 0, 0, w, h, name=mep["BlocCartePage"], border="no"),
        t("RenvoiNord", w / 2 - 15 * s, 2 * s, 30 * s, 7 * s, 10, bold="yes", align="centre", border="yes"),
        t("RenvoiSud", w / 2 - 15 * s, h - 9 * s, 30 * s, 7 * s, 10, bold="yes", align="centre", border="yes"),
        t("RenvoiOuest", 2 * s, h / 2 - 3.5 * s, 22 * s, 7 * s, 10, bold="yes", align="centre", border="yes"),
        t("RenvoiEst", w - 24 * s, h / 2 - 3.5 * s, 22 * s, 7 * s, 10, bold="yes", align="centre", border="yes"),
        t("NumPage", w - 42 * s, 2 * s, 40 * s, 11 * s, 18, bold="yes", align="centre", border="yes"),
        t("LabelNumGrandeTuileAssocie", 2 * s, 2 * s, 26 * s, 6 * s, 8, "Grande page :"),
        t("NumGrandeTuileAssocie", 28 * s, 2 * s, 22 * s, 6 * s, 8, bold="yes"),
        block("text", w - 62 * s, h - 8 * s, 60 * s, 6 * s, "", name="%DateReedition%", size=7 * s,
              fill="#FFFFFF", align="right"),
        block("rectangle", 2 * s, h - 16 * s, 46 * s, 14 * s, fill="#FFFFFF", line_width=0.2),
        block("scalebar", 4 * s, h - 15 * s, 42 * s, 12 * s, map=mep["BlocCartePage"]),
        block("rectangle", w - 16 * s, 15 * s, 14 * s, 20 * s, fill="#FFFFFF", line_width=0.2),
        block("northarrow", w - 15 * s, 16 * s, 12 * s, 18 * s),
    ]


def titled(title, w, h, s):
    return [
        block("rectangle", 5 * s, 5 * s, w - 10 * s, h - 10 * s, line_width=0.5),
        block("text", 10 * s, 8 * s, w - 20 * s, 14 * s, title, name="Titre", size=20 * s, bold="yes", align="centre"),
        block("line", 10 * s, 24 * s, w - 20 * s, 0, line_width=0.3),
    ]


def assembly(mep, w, h, s):
    return titled("Tableau d'assemblage", w, h, s) + [
        block("map", 10 * s, 28 * s, w - 20 * s, h - 52 * s, name=mep["BlocCarteTA"]),
        block("scalebar", 10 * s, h - 22 * s, 60 * s, 10 * s, map=mep["BlocCarteTA"]),
        block("northarrow", w - 24 * s, h - 30 * s, 12 * s, 18 * s),
        block("text", 75 * s, h - 20 * s, w - 105 * s, 8 * s,
              "Chaque rectangle est une page de l'atlas, avec son numéro.", name="Note", size=9 * s),
    ]


def legend(w, h, s):
    return titled("Légende", w, h, s) + [
        block("text", 10 * s, 30 * s, w - 20 * s, h - 45 * s,
              "Décrivez ici les symboles de la carte : voies, bâtiments, quartiers, limites.",
              name="Legende", size=11 * s),
    ]


def instructions(w, h, s):
    text = ("Chaque page porte son numéro en haut à droite. Les numéros en bordure de page "
            "renvoient aux pages voisines : au nord, au sud, à l'est et à l'ouest. Les lettres "
            "et les chiffres des bandeaux repèrent les carreaux de la page. Le tableau "
            "d'assemblage montre l'ensemble des pages.")
    return titled("Mode d'emploi", w, h, s) + [
        block("text", 12 * s, 32 * s, w - 24 * s, h - 50 * s, text, name="Texte", size=12 * s),
    ]


def main():
    reg = settings()
    mep = reg["MEP"]
    formats = reg["Formats"]
    count = int(formats["Nombre"].split(":")[1], 16) if formats["Nombre"].startswith("dword:") else 0
    written = 0
    for i in range(1, count + 1):
        name, a, b = formats[str(i)].split("\\")[:3]
        a, b = float(a), float(b)
        for orientation in ("Portrait", "Paysage"):
            w, h = (a, b) if orientation == "Portrait" else (b, a)
            s = min(w, h) / 210.0
            for kind, blocks in (("Page", page(mep, w, h, s)), ("TableauAssemblage", assembly(mep, w, h, s)),
                                 ("Legende", legend(w, h, s)), ("ModeEmploi", instructions(w, h, s))):
                layout = mep["Modele"] + mep[kind] + name + mep[orientation]
                with open(os.path.join(HERE, layout + ".xml"), "w", encoding="utf-8") as f:
                    f.write('<?xml version="1.0" encoding="UTF-8"?>\n')
                    f.write('<layout name=%s width="%s" height="%s">\n' % (quoteattr(layout), num(w), num(h)))
                    f.write("\n".join(blocks) + "\n</layout>\n")
                written += 1
    print("%d templates written" % written)


if __name__ == "__main__":
    main()
