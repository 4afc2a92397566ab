#pragma once
// The table designer's command of the main window (WINDOW_TABLEDESIGNER);
// the designer window itself is made on first use.
void RegisterTableDesignerWindow();
