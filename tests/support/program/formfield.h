#pragma once
// The widget a form shows for a field.

#include "dynforms/dynframe.h"
#include "dynforms/formfield.h"

// nullptr when the form has no such field.
inline QWidget* FieldWidget(const TdynamicFrame* frame, const QString& fid)
{
    TFormField* field = frame->GetField(fid);
    return field ? field->GetWinControl() : nullptr;
}
