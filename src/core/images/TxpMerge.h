#pragma once

#include "TPlu.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QString>

#include <functional>

struct ImageSettings;

// Merging an update file into the shop's main ".TXP" file, so the main file keeps what the
// scales were sent. A PLU is found by its merge key: the LFCode as six digits, then for barcode
// types 36, 37 and 38 the number in the last four characters of the item code as four digits
// (PLUs that share an LFCode but differ in that code are different articles), for every other
// type "xxxx".
namespace TxpMerge {

enum class Mode {
    Price, // a PLU found takes only the update's unit price
    Whole, // a PLU found is replaced by the update
};

QByteArray mergeKey(const TPlu& plu);

// The main file of an update file: its base name with the extension ".TXP", beside it.
QString mainFileOf(const QString& updatePath);

struct Result {
    int replaced = 0;
    int appended = 0;
};

// Told after every tenth update line and after the last one: lines done, lines in all.
using Progress = std::function<void(int done, int total)>;

// Merges updates (with their lines as the update file holds them, appended as they are when their
// key is new) into the main file and saves it in one step: the file is the old one or the new one,
// never half of each. Updates with an LFCode of 0 are left out. A main file that does not exist
// starts empty; one that exists but cannot be read throws ImageBuildError naming it and is left as
// it is (merging would replace the shop's PLUs by the update alone). A failed save throws too.
Result merge(const QString& mainPath, const QList<TPlu>& updates, const QByteArrayList& updateLines, Mode mode,
             const ImageSettings& settings, const Progress& progress = {});

} // namespace TxpMerge
