#pragma once
// A paint device of unbounded size at 96 dots per inch whose engine is given: for engines that draw nothing and
// keep what a painter draws, so that a row is measured by painting it.
#include <QPaintDevice>
#include <QPaintEngine>

namespace tesk::layout {

class EngineDevice : public QPaintDevice {
public:
    explicit EngineDevice(QPaintEngine& engine) : engine_(engine) {}
    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight: return 1 << 24;
        case PdmWidthMM:
        case PdmHeightMM: return (1 << 24) / 96 * 254 / 10;
        case PdmNumColors: return 0x7fffffff;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    QPaintEngine& engine_;
};

}
