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
    """The atlas's own signs, drawn in the default colours of a new atlas
    (ApparenceDef), then the legend block of the map's symbols."""
    x, y, step = 14 * s, 34 * s, 16 * s
    t = lambda dy, text: block("text", x + 40 * s, y + dy, w - 68 * s, 12 * s, text, size=10 * s)
    rows = [
        ([block("rectangle", x, y, 30 * s, 10 * s, colour="#C80000", line_width=0.8 * s)],
         "Limite de page : chaque page couvre ce cadre, avec un recouvrement sur ses voisines."),
        ([block("rectangle", x, y + step, 30 * s, 3 * s, colour="#404040", fill="#E6E6E6", line_width=0.2 * s),
          block("text", x, y + step, 30 * s, 3 * s, "1   2   3", size=6 * s, align="centre")],
         "Bandeau : numéros des colonnes, lettres des lignes de carreaux."),
        ([block("rectangle", x + i * 10 * s, y + 2 * step, 10 * s, 10 * s, colour="#0000A0", line_width=0.3 * s)
          for i in range(3)] + [block("text", x + 10 * s, y + 2 * step + 3 * s, 10 * s, 5 * s, "B2", size=7 * s,
                                      align="centre")],
         "Carreau : repéré par la lettre de sa ligne et le chiffre de sa colonne (B2)."),
        ([block("text", x, y + 3 * step, 30 * s, 10 * s, "2514", size=18 * s, bold="yes", align="centre",
                border="yes")],
         "Numéro de la page, en haut à droite."),
        ([block("text", x + 5 * s, y + 4 * step + 1.5 * s, 20 * s, 7 * s, "2515", size=10 * s, bold="yes",
                align="centre", border="yes")],
         "Renvoi : la page voisine de ce côté (nord, sud, est, ouest) ; un clic y mène dans le PDF."),
        ([block("text", x, y + 5 * step + 2 * s, 38 * s, 6 * s, "Grande page : GD01", size=8 * s)],
         "La page fait partie d'une grande page, imprimée à plus grande échelle."),
    ]
    out = titled("Légende", w, h, s)
    for i, (samples, text) in enumerate(rows):
        out += samples + [t(i * step - 1 * s, text)]
    # The map's symbols: drawn at printing from the styles of the classes
    # the atlas's pages show, each beside its name.
    top = y + 6 * step + 4 * s
    out.append(block("text", 10 * s, top, w - 20 * s, 7 * s, "Symboles de la carte", name="TitreSymboles",
                     size=11 * s, bold="yes"))
    out.append(block("legend", 10 * s, top + 9 * s, w - 20 * s, h - (top + 9 * s) - 10 * s, name="Legende",
                     size=9 * s))
    return out


def instructions(w, h, s):
    text = ("Chaque page porte son numéro en haut à droite. Les numéros en bordure de page "
            "renvoient aux pages voisines : au nord, au sud, à l'est et à l'ouest. Les lettres "
            "et les chiffres des bandeaux repèrent les carreaux de la page. Le tableau "
            "d'assemblage montre l'ensemble des pages.")
    return titled("Mode d'emploi", w, h, s) + [
        block("text", 12 * s, 32 * s, w - 24 * s, h - 50 * s, text, name="Texte", size=12 * s),
    ]


def index(w, h, s):
    """The street index: a grid of lines filled by the printing (command
    1355). For column c and line l: the street name Index_C<c>_L<l>, page
    references Index_C<c>_L<l>_P1.._P3 (each a link to its sheet) and the
    grid cells Index_C<c>_L<l>_Car."""
    blocks = titled("Index des rues", w, h, s)
    columns = 2 if w < 1.2 * h else 3
    top, bottom, gap = 28 * s, h - 10 * s, 4 * s
    step = 4.2 * s
    lines = int((bottom - top) // step)
    cw = (w - 20 * s - gap * (columns - 1)) / columns
    size = 6.5 * s
    for c in range(1, columns + 1):
        x = 10 * s + (c - 1) * (cw + gap)
        name_w, page_w = cw * 0.50, cw * 0.105
        for l in range(1, lines + 1):
            y = top + (l - 1) * step
            base = "Index_C%d_L%d" % (c, l)
            blocks.append(block("text", x, y, name_w, step, "", name=base, size=size))
            for k in range(1, 4):
                blocks.append(block("text", x + name_w + (k - 1) * page_w, y, page_w, step, "",
                                    name="%s_P%d" % (base, k), size=size, bold="yes", colour="#1F3F8F"))
            blocks.append(block("text", x + name_w + 3 * page_w, y, cw - name_w - 3 * page_w, step, "",
                                name=base + "_Car", size=size))
    return blocks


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
                                 ("Legende", legend(w, h, s)), ("ModeEmploi", instructions(w, h, s)),
                                 ("Index", index(w, h, s))):
                layout = mep["Modele"] + mep[kind] + name + mep[orientation]
                with open(os.path.join(HERE, layout + ".xml"), "w", encoding="utf-8") as f:
                    f.write('<?xml version="1.0" encoding="UTF-8"?>\n')
                    f.write('<layout name=%s width="%s" height="%s">\n' % (quoteattr(layout), num(w), num(h)))
                    f.write("\n".join(blocks) + "\n</layout>\n")
                written += 1
    print("%d templates written" % written)


if __name__ == "__main__":
    main()
