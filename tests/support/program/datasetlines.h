#pragma once
// A data set's fields as "name=value" lines in field order: how tests
// compare what a data set holds.

#include "foundation/dataset.h"

#include <QStringList>

inline QStringList DataSetLines(const TGenericDataSet& ds)
{
    QStringList out;
    for (int i = 0; i < ds.Count(); ++i)
        out.append(ds.NameAt(i) + u'=' + ds.ValueAt(i));
    return out;
}
