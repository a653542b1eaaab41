#pragma once

#include <QString>
#include <QWidget>

class QDialog;
class QDialogButtonBox;

// Pieces every dialog of the program is built from. Controls carry the component names of the
// language file as their objectName, so the texts of the installation's language reach them.
namespace DialogParts {

template<typename T>
T* named(QWidget* parent, const char* name)
{
    auto* widget = new T(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

template<typename T>
T* named(QWidget* parent, const char* name, const QString& text)
{
    T* widget = named<T>(parent, name);
    widget->setText(text);
    return widget;
}

// The "Ok" (default) and "Cancel" buttons, named "OKBtn" and "CancelBtn", accepting and
// rejecting the dialog.
QDialogButtonBox* okCancelButtons(QDialog* dialog);

} // namespace DialogParts
