#!/usr/bin/env python3
"""Writes the ready layout templates of this folder: for every installed page
format (the Formats section of ../OrvalisV47.reg) and both orientations, the
map page, the assembly table, the legend, the instructions and the street
index, named as the MEP settings build the names (Modele + kind + format +
orientation), and the cover ./atlas make fills (Modele_Couverture_...).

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


def page(mep, w, h, s, band):
    """The map page: the map over the whole sheet (the sheet is the page with
    its overlaps and bands at the atlas scale), the texts the printing fills
    over it. The bands run along the sheet's edges (`band` mm, the format's
    band thickness), so every box stands inside them and hides none of their
    letters and numbers; the printing leaves off the boxes that have nothing
    to say (no neighbour on a side, no large page)."""
    t = lambda name, x, y, bw, bh, size, text="", **k: block(
        "text", x, y, bw, bh, text, name=mep[name], size=size * s, fill="#FFFFFF", **k)
    m = band + 2 * s  # from the sheet's edge to a box
    return [
        block("map", 0, 0, w, h, name=mep["BlocCartePage"], border="no"),
        t("RenvoiNord", w / 2 - 15 * s, m, 30 * s, 7 * s, 10, bold="yes", align="centre", border="yes"),
        t("RenvoiSud", w / 2 - 15 * s, h - m - 7 * s, 30 * s, 7 * s, 10, bold="yes", align="centre", border="yes"),
        t("RenvoiOuest", m, h / 2 - 3.5 * s, 22 * s, 7 * s, 10, bold="yes", align="centre", border="yes"),
        t("RenvoiEst", w - m - 22 * s, h / 2 - 3.5 * s, 22 * s, 7 * s, 10, bold="yes", align="centre",
          border="yes"),
        t("NumPage", w - m - 30 * s, m, 30 * s, 11 * s, 18, bold="yes", align="centre", border="yes"),
        t("LabelNumGrandeTuileAssocie", m, m, 21 * s, 6 * s, 8, "Grande page :"),
        t("NumGrandeTuileAssocie", m + 21 * s, m, 20 * s, 6 * s, 8, bold="yes"),
        block("text", w - m - 45 * s, h - m - 5 * s, 45 * s, 5 * s, "", name="%DateReedition%", size=7 * s,
              fill="#FFFFFF", align="right"),
        block("rectangle", m, h - m - 14 * s, 46 * s, 14 * s, fill="#FFFFFF", line_width=0.2),
        block("scalebar", m + 2 * s, h - m - 13 * s, 42 * s, 12 * s, map=mep["BlocCartePage"]),
        block("rectangle", w - m - 14 * s, m + 13 * s, 14 * s, 20 * s, fill="#FFFFFF", line_width=0.2),
        block("northarrow", w - m - 13 * s, m + 14 * s, 12 * s, 18 * s),
    ]


def titled(title, w, h, s):
    return [
        block("rectangle", 5 * s, 5 * s, w - 10 * s, h - 10 * s, line_width=0.5),
        block("text", 10 * s, 8 * s, w - 20 * s, 14 * s, title, name="Titre", size=20 * s, bold="yes", align="centre"),
        block("line", 10 * s, 24 * s, w - 20 * s, 0, line_width=0.3),
    ]


def assembly(mep, w, h, s):
    """The pages' frames and large numbers over a pale map of the area (the
    printing hides bands and cells and leaves out pages without data)."""
    return titled("Tableau d'assemblage", w, h, s) + [
        block("map", 10 * s, 28 * s, w - 20 * s, h - 52 * s, name=mep["BlocCarteTA"], base_fade=0.55),
        block("scalebar", 10 * s, h - 22 * s, 60 * s, 10 * s, map=mep["BlocCarteTA"]),
        block("northarrow", w - 24 * s, h - 30 * s, 12 * s, 18 * s),
        block("text", 75 * s, h - 22 * s, w - 105 * s, 12 * s,
              "Chaque cadre est une page de l'atlas, avec son numéro ; dans le PDF, un clic sur un cadre "
              "mène à sa page. Les pages sans données ne figurent pas.", name="Note", size=9 * s),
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
    """How to read the atlas, one paragraph a subject."""
    paragraphs = [
        ("Les pages",
         "Chaque page porte son numéro en haut à droite. Les pages se suivent rangée après rangée, "
         "du nord au sud et d'ouest en est : les premiers chiffres du numéro donnent la rangée, "
         "les derniers la colonne (1312 : rangée 13, colonne 12). Le tableau d'assemblage montre "
         "toutes les pages sur la carte de la zone."),
        ("Les pages voisines",
         "Au milieu de chaque bord, une case donne le numéro de la page qui continue la carte de ce "
         "côté (nord, sud, est, ouest) ; sans case, la carte s'arrête là. Dans le PDF, un clic sur "
         "la case ou sur un numéro mène à la page."),
        ("Les carreaux",
         "Les bandeaux du bord de la carte découpent la page en carreaux : les lettres repèrent les "
         "rangées, les chiffres les colonnes. Un carreau se lit lettre puis chiffre : B3 est le "
         "carreau de la rangée B et de la colonne 3."),
        ("L'index des rues",
         "En fin d'atlas, les rues sont classées par ordre alphabétique. Pour chaque rue, l'index "
         "donne ses pages et, pour chacune, ses carreaux : « 1312 G2-H3, 1412 A3 » se lit page "
         "1312, carreaux G2 à H3, puis page 1412, carreau A3."),
    ]
    out = titled("Mode d'emploi", w, h, s)
    y = 34 * s
    # Text is centred in its block's height: blocks as tall as their lines.
    for title, text in paragraphs:
        out.append(block("text", 14 * s, y, w - 28 * s, 7 * s, title, size=13 * s, bold="yes"))
        out.append(block("text", 14 * s, y + 8 * s, w - 28 * s, 22 * s, text, size=11.5 * s))
        y += 40 * s
    return out


def cover(w, h, s):
    """The first sheet of an atlas. The texts in braces are filled by whoever
    prints it (./atlas make: the title, the area, the date, the scale and the
    data's source); the map block shows the area."""
    return [
        block("rectangle", 8 * s, 8 * s, w - 16 * s, h - 16 * s, line_width=0.8),
        block("text", 15 * s, 22 * s, w - 30 * s, 26 * s, "{TITRE}", name="Titre", size=30 * s, bold="yes",
              align="centre"),
        block("text", 15 * s, 50 * s, w - 30 * s, 10 * s, "{ZONE}", name="Zone", size=14 * s, align="centre"),
        block("line", 30 * s, 64 * s, w - 60 * s, 0, line_width=0.4),
        block("map", 20 * s, 70 * s, w - 40 * s, h - 130 * s, name="CarteCouverture", border="yes", top_layer=0),
        block("text", 15 * s, h - 54 * s, w - 30 * s, 8 * s, "{ECHELLE}", name="Echelle", size=13 * s,
              align="centre"),
        block("text", 15 * s, h - 45 * s, w - 30 * s, 8 * s, "{DATE}", name="Date", size=11 * s, align="centre"),
        block("text", 15 * s, h - 26 * s, w - 30 * s, 8 * s, "{SOURCE}", name="Source", size=10 * s,
              align="centre"),
    ]


def index(w, h, s):
    """The street index: a grid of lines filled by the printing (command
    1355). For column c and line l: the street name Index_C<c>_L<l>, page
    references Index_C<c>_L<l>_P1, _P2... (each a link to its sheet), each
    followed by the grid cells of that page, Index_C<c>_L<l>_P1_Car..."""
    blocks = titled("Index des rues", w, h, s)
    columns = 2 if w < 1.2 * h else 3
    top, bottom, gap = 28 * s, h - 10 * s, 4 * s
    step = 4.2 * s
    lines = int((bottom - top) // step)
    cw = (w - 20 * s - gap * (columns - 1)) / columns
    size = 6.5 * s
    for c in range(1, columns + 1):
        x = 10 * s + (c - 1) * (cw + gap)
        slots = 2
        name_w = cw * 0.46
        page_w = (cw - name_w) / slots * 0.40
        cells_w = (cw - name_w) / slots - page_w
        for l in range(1, lines + 1):
            y = top + (l - 1) * step
            base = "Index_C%d_L%d" % (c, l)
            blocks.append(block("text", x, y, name_w, step, "", name=base, size=size))
            for k in range(1, slots + 1):
                px = x + name_w + (k - 1) * (page_w + cells_w)
                blocks.append(block("text", px, y, page_w, step, "", name="%s_P%d" % (base, k), size=size,
                                    bold="yes", colour="#1F3F8F", align="right"))
                blocks.append(block("text", px + page_w + 1 * s, y, cells_w - 1 * s, step, "",
                                    name="%s_P%d_Car" % (base, k), size=size))
    return blocks


def main():
    reg = settings()
    mep = reg["MEP"]
    formats = reg["Formats"]
    count = int(formats["Nombre"].split(":")[1], 16) if formats["Nombre"].startswith("dword:") else 0
    written = 0
    for i in range(1, count + 1):
        name, a, b, band = formats[str(i)].split("\\")[:4]
        a, b, band = float(a), float(b), float(band)
        for orientation in ("Portrait", "Paysage"):
            w, h = (a, b) if orientation == "Portrait" else (b, a)
            s = min(w, h) / 210.0
            for kind, blocks in (("Page", page(mep, w, h, s, band)), ("TableauAssemblage", assembly(mep, w, h, s)),
                                 ("Legende", legend(w, h, s)), ("ModeEmploi", instructions(w, h, s)),
                                 ("Index", index(w, h, s)), ("Couverture", cover(w, h, s))):
                layout = mep["Modele"] + mep.get(kind, kind + "_") + name + mep[orientation]
                with open(os.path.join(HERE, layout + ".xml"), "w", encoding="utf-8") as f:
                    f.write('<?xml version="1.0" encoding="UTF-8"?>\n')
                    f.write('<layout name=%s width="%s" height="%s">\n' % (quoteattr(layout), num(w), num(h)))
                    f.write("\n".join(blocks) + "\n</layout>\n")
                written += 1
    print("%d templates written" % written)


if __name__ == "__main__":
    main()
