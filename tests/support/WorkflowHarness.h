#pragma once

#include "FakeScaleLine.h"
#include "FakeScaleNetwork.h"
#include "RecordingInteraction.h"
#include "RecordingStatusSink.h"

#include "scalelist/ScaleRow.h"
#include "status/ProgressModel.h"
#include "workflow/WorkflowContext.h"

#include <QDateTime>

#include <memory>

// A workflow context on the test's own thread: the link reaches FakeScaleLine scales on its
// serial side and FakeScaleNetwork scales over UDP, the status and the questions are recorded,
// the clock stands still. The run's settings visit the scales one after another unless a test
// asks for more sessions (each further session's link reaches the same modelled scales).
struct WorkflowHarness {
    std::shared_ptr<FakeScaleState> scales = std::make_shared<FakeScaleState>();
    std::shared_ptr<FakeScaleNetwork> network = std::make_shared<FakeScaleNetwork>();
    std::unique_ptr<TPBusComm> link = linkTo(scales, network);
    RecordingStatusSink status;
    ProgressModel progress;
    RecordingInteraction interaction;
    StopToken stop;
    ScaleCapabilities capabilities;
    RunSettings settings;
    QDateTime moment { QDate(2026, 3, 4), QTime(5, 6, 7) };

    WorkflowHarness()
    {
        settings.link.RetryDelay = 5;
        settings.sessions = 1;
    }

    // The context of the harness's run, made on the first call with the settings as they are then.
    WorkflowContext& context()
    {
        if (!FContext) {
            FContext = std::make_unique<WorkflowContext>(*link, status, progress, interaction, stop, capabilities, settings,
                                                         [this] { return moment; });
            FContext->newLink = [line = scales, ip = network] { return linkTo(line, ip); };
        }
        return *FContext;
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

    static std::unique_ptr<TPBusComm> linkTo(const std::shared_ptr<FakeScaleState>& line, const std::shared_ptr<FakeScaleNetwork>& ip)
    {
        return std::make_unique<TPBusComm>(std::make_unique<FakeScaleLine>(line), std::make_unique<FakeDatagramLink>(ip));
    }

private:
    std::unique_ptr<WorkflowContext> FContext;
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
