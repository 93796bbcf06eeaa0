#pragma once
// The row of a sheet's Cancel and confirming buttons, right-aligned, the
// confirming one the default.
#include "platform/StringTables.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace sheetbuttons {

inline QHBoxLayout *cancelAndConfirmRow(QWidget *sheet, QPushButton *&cancel, QPushButton *&confirm,
                                        const QString &confirmTitle, const QString &confirmName)
{
    confirm = new QPushButton(confirmTitle, sheet);
    confirm->setObjectName(confirmName);
    confirm->setDefault(true);
    cancel = new QPushButton(StringTables::localized(QStringLiteral("Cancel")), sheet);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(cancel);
    row->addWidget(confirm);
    return row;
}

} // namespace sheetbuttons
