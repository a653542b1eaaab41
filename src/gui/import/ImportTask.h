#pragma once

#include "import/ImportResult.h"

#include <QString>

#include <functional>

class QWidget;
struct ImportControl;

// Runs a check or conversion of a foreign PLU file on a worker thread, so a large file never
// freezes the window. A quick one is over before anything shows (input to the windows waits for
// it); a longer one shows a progress window over parent whose Cancel stops it.
namespace ImportTask {

ImportResult run(QWidget* parent, const QString& caption, const std::function<ImportResult(ImportControl&)>& work);

} // namespace ImportTask
