#pragma once
// Shows a category of a library window as a click on its tab does.

#include "roomview/librarywindow.h"

#include <QTabBar>

#include <gtest/gtest.h>

inline void ShowLibraryCategory(TFormLibraryBase* window, const QString& id)
{
    const qsizetype i = window->Categories().indexOf(id);
    ASSERT_GE(i, 0) << id.toStdString();
    auto* tabs = window->findChild<QTabBar*>(QStringLiteral("TabControl1"));
    ASSERT_NE(tabs, nullptr);
    tabs->setCurrentIndex(static_cast<int>(i));
}
