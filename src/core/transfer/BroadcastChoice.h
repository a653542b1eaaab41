#pragma once

#include <QString>

struct ScaleListSnapshot;

// The files and images the operator chose for "Broadcast data". The broadcast builds one set of
// images for every scale on the serial line, so the PLU class comes from the chosen scale type
// instead of a scale's own capability reply.
struct BroadcastChoice {
    enum class ScaleType { Plu1024, Plu5120 };

    // As the operator typed them; a relative name is taken in the work directory.
    QString pluFile;
    QString labelD0File;
    QString labelD1File;

    bool plu = true;
    bool labelD0 = false;
    bool labelD1 = false;
    bool functionSet = false;
    bool singleFont = false;
    bool doubleFont = false;
    bool clearAccount = false;
    bool units = false;
    ScaleType scaleType = ScaleType::Plu5120;

    // The dialog starts with the PLU, Label-D0 and Label-D1 files of the first selected row.
    static BroadcastChoice withFilesOfFirstSelectedRow(const ScaleListSnapshot& list);
};
