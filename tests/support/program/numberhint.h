#pragma once
// The hint a number or amount edit shows under itself when it refuses a key
// or a pasted text, found as a user sees it: the text of the hint in view,
// empty when none is.

#include <QApplication>
#include <QLabel>
#include <QString>

inline QString NumberHintShown()
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* hint = qobject_cast<QLabel*>(w); hint && hint->objectName() == QLatin1String("NumberHint"))
            if (hint->isVisible())
                return hint->text();
    return QString();
}
