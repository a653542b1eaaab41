#pragma once

#include "FakeScaleLine.h"
#include "RecordingInteraction.h"
#include "RecordingStatusSink.h"

#include "scalelist/ScaleRow.h"
#include "status/ProgressModel.h"
#include "workflow/WorkflowContext.h"

#include <QDateTime>

#include <memory>

// A workflow context on the test's own thread: the link runs over FakeScaleLine scales, the
// status and the questions are recorded, the clock stands still.
struct WorkflowHarness {
    std::shared_ptr<FakeScaleState> scales = std::make_shared<FakeScaleState>();
    std::unique_ptr<TPBusComm> link = FakeScaleLine::link(scales);
    RecordingStatusSink status;
    ProgressModel progress;
    RecordingInteraction interaction;
    StopToken stop;
    ScaleCapabilities capabilities;
    LinkSettings settings;
    QString workDirectory;
    QDateTime moment { QDate(2026, 3, 4), QTime(5, 6, 7) };

    WorkflowHarness() { settings.RetryDelay = 5; }

    WorkflowContext context()
    {
        return WorkflowContext { *link, status, progress, interaction, stop, capabilities, settings, workDirectory, workDirectory,
                                 [this] { return moment; } };
    }

    // The connect packets' scale numbers in the order they were sent (each connect once, however
    // often it was repeated).
    QList<QByteArray> connectedNumbers()
    {
        QList<QByteArray> numbers;
        QByteArray last;
        for (const auto& packet : scales->packetsCopy()) {
            if (packet.command == 0x0E && packet.address == 1) {
                const QByteArray number = packet.data.left(4);
                if (number != last)
                    numbers.append(number);
                last = number;
            } else {
                last.clear();
            }
        }
        return numbers;
    }
};

// Row texts for a snapshot: department, selection mark, label-scale name, address.
inline ScaleRow scaleRow(const char* department, bool selected, const char* labelScale, const char* address)
{
    ScaleRow row;
    row.setCell(ScaleListLayout::ColDepartment, department);
    row.setCell(ScaleListLayout::ColSelectionMark, selected ? "Y" : "");
    row.setCell(ScaleListLayout::ColLabelScale, labelScale);
    row.setCell(ScaleListLayout::ColAddress, address);
    return row;
}
