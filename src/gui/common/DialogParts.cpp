#include "DialogParts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

namespace DialogParts {

// The box is parented to the dialog, so it is deleted with it; the caller still has to put it in a
// layout. The box's accepted and rejected signals come from the button roles and are wired to the
// dialog's accept and reject. Ok is the default, so Enter accepts.
QDialogButtonBox* okCancelButtons(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(dialog);
    auto* ok = buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    auto* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace DialogParts
