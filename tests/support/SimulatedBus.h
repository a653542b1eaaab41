#pragma once

#include "FaultPlan.h"
#include "ScaleBus.h"
#include "ScaleDevice.h"
#include "SimulatedScale.h"

#include <QList>

#include <memory>
#include <vector>

// Simulated scales on one serial bus in the test's own process, each with its own fault plan;
// only the numbers given answer (not the default scale number).
struct SimulatedBus {
    struct Node {
        explicit Node(qint32 number) : Node(config(number)) {}
        explicit Node(const ScaleConfig& model) : device(model), scale(device, faults) { device.setAnswersDefaultNumber(false); }
        static ScaleConfig config(qint32 number)
        {
            ScaleConfig c;
            c.serialNo = number;
            return c;
        }
        ScaleDevice device;
        FaultPlan faults;
        SimulatedScale scale;
    };

    explicit SimulatedBus(const QList<qint32>& numbers)
    {
        for (const qint32 number : numbers) {
            nodes.push_back(std::make_unique<Node>(number));
            bus.add(number, nodes.back()->scale);
        }
    }
    SimulatedBus() = default;
    // Adds a scale of this model, answering its serial number.
    Node& add(const ScaleConfig& model)
    {
        nodes.push_back(std::make_unique<Node>(model));
        bus.add(model.serialNo, nodes.back()->scale);
        return *nodes.back();
    }
    // The scale at a place of the list given, from 0.
    Node& scale(int place) { return *nodes[static_cast<size_t>(place)]; }

    std::vector<std::unique_ptr<Node>> nodes;
    ScaleBus bus;
};
