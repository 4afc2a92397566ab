/*
 * Gives an action its texts, shortcut and icon from the language files, with the action's object
 * name as the key of each lookup. TranslateActionTo does the work for one action and hands a
 * non-empty picture name to setPicture, which loads the file into a named image list and builds
 * the icon from the list's entry. The two list functions differ in where the pictures go and in
 * whether an empty shortcut entry removes the shortcut.
 */
#include "shell/actionpictures.h"

#include "controls/mainform.h"
#include "foundation/imagelist_named.h"
#include "foundation/ovsetup.h"
#include "foundation/ovuil.h"
#include "shell/actionregistry.h"

#include <QAction>
#include <QFileInfo>
#include <QIcon>
#include <QPixmap>

namespace {

// "name.png" -> "name_L.png".
QString largeName(const QString& file)
{
    // Only the last extension counts: "a.b.png" has the suffix "png" and becomes "a.b_L.png",
    // while "open" has none and becomes "open_L".
    const QFileInfo info(file);
    const QString suffix = info.suffix();
    const QString base = suffix.isEmpty() ? file : file.left(file.size() - suffix.size() - 1);
    return base + QStringLiteral("_L") + (suffix.isEmpty() ? QString() : QStringLiteral(".") + suffix);
}

void setPicture(QAction* action, const QString& file, TOVMainForm* mf, TNamedImageList* images)
{
    TNamedImageList* small = mf ? mf->ActionImages() : nullptr;
    TNamedImageList* large = mf ? mf->LargeActionImages() : nullptr;
    if (!images)
        images = small;
    if (!images)
        return;
    const int index = AddNamedImageFile(images, file, QStringLiteral("actions"));
    if (index < 0)
        return;
    QIcon icon(QPixmap::fromImage(images->GetImage(index)));
    // True both for the default list and when the caller passes the main window's own list. Any
    // other list has no large partner, so its icon keeps the single picture.
    if (images == small && large) {
        // Both lists take a new name together, so the large picture (the
        // "_L" file, else the normal one) has the same index.
        const int big = AddNamedImageFileFrom(large, largeName(file), file, QStringLiteral("actions"));
        if (big >= 0)
            icon.addPixmap(QPixmap::fromImage(large->GetImage(big)));
    }
    action->setIcon(icon);
}

} // namespace

void TranslateActionTo(QAction* action, TOVMainForm* mainWindow, TNamedImageList* images, bool replaceShortcut)
{
    if (!action || action->objectName().isEmpty())
        return;
    const QString name = action->objectName();
    if (action->property("ovKeepCaption").toBool())
        action->setText(name);
    else
        action->setText(LocalizedText(QStringLiteral("ACTION_CAPTIONS"), name, name));
    const QString hint = LocalizedText(QStringLiteral("ACTION_HINTS"), name, action->statusTip());
    action->setStatusTip(hint);
    // Without a hint the caption serves as tool tip, stripped of its mnemonic marks: "&Open" gives
    // "Open". The copy is needed because remove() changes the string in place.
    action->setToolTip(hint.isEmpty() ? QString(action->text()).remove(QLatin1Char('&')) : hint);
    // The present shortcut is the default, written in the same portable form that ShortcutFromText
    // reads back.
    const QString shortcut = LocalizedText(QStringLiteral("ACTION_SHORTCUTS"), name,
                                           action->shortcut().toString(QKeySequence::PortableText));
    if (replaceShortcut || !shortcut.isEmpty())
        action->setShortcut(ShortcutFromText(shortcut));
    const QString image = LocalizedText(QStringLiteral("ACTION_IMAGES"), name, QString());
    if (!image.isEmpty())
        setPicture(action, image, mainWindow, images);
}

void TranslateActionList(TOVMainForm* mainWindow, const QList<QAction*>& actions)
{
    for (QAction* a : actions)
        TranslateActionTo(a, mainWindow, nullptr, false);
}

void TranslateActionListImages(TNamedImageList* images, const QList<QAction*>& actions)
{
    for (QAction* a : actions)
        TranslateActionTo(a, nullptr, images, true);
}
