#pragma once
// Typing into a Qt line edit as a user would, one character at a time, each
// checked by the box's validator. Header-only: for the Qt test programs.
#include <QLineEdit>
#include <QString>
#include <QTest>

namespace testsupport {

inline void typeInto(QLineEdit* box, const QString& text) {
    box->clear();
    // QTest presses keys for ASCII characters only; others are inserted.
    for (QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(box, c.toLatin1());
        else
            box->insert(QString(c));
    }
}

}  // namespace testsupport
