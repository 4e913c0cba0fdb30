#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QTextItem>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

// The texts a widget draws when it paints itself (its children too), each run of text with the
// box its glyphs take in the widget's coordinates. A text cut short shows as drawn, a text that
// runs past its cell shows with a box wider than the cell, whatever clipping hides on screen.
//
//   const DrawnTexts drawn(grid);
//   const QString shown = drawn.within(cellRect);   // the runs inside a box, left to right
class DrawnTexts {
public:
    struct Run {
        QString text;
        QRectF box;
    };

    explicit DrawnTexts(QWidget& widget)
    {
        Recorder recorder(widget);
        widget.render(&recorder);
        runs = std::move(recorder.engine.runs);
    }

    const std::vector<Run>& all() const { return runs; }

    // The runs whose middle lies in the box, joined left to right; their joint box in `box` when
    // given.
    QString within(const QRectF& area, QRectF* box = nullptr) const
    {
        std::vector<const Run*> inside;
        for (const Run& run : runs)
            if (area.contains(run.box.center()))
                inside.push_back(&run);
        std::sort(inside.begin(), inside.end(),
            [](const Run* a, const Run* b) { return a->box.left() < b->box.left(); });
        QString text;
        QRectF joint;
        for (const Run* run : inside) {
            text += run->text;
            joint = joint.isNull() ? run->box : joint.united(run->box);
        }
        if (box)
            *box = joint;
        return text;
    }

private:
    // Takes every text item as drawn, with the painter's transformation, and draws nothing.
    struct Engine : QPaintEngine {
        Engine()
            : QPaintEngine(QPaintEngine::AllFeatures)
        {
        }
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& state) override
        {
            if (state.state() & QPaintEngine::DirtyTransform)
                transform = state.transform();
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { }
        void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override { }
        void drawPath(const QPainterPath&) override { }
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override { }
        void drawPolygon(const QPoint*, int, PolygonDrawMode) override { }
        void drawRects(const QRectF*, int) override { }
        void drawRects(const QRect*, int) override { }
        void drawLines(const QLineF*, int) override { }
        void drawLines(const QLine*, int) override { }
        void drawEllipse(const QRectF&) override { }
        void drawEllipse(const QRect&) override { }
        void drawPoints(const QPointF*, int) override { }
        void drawPoints(const QPoint*, int) override { }
        void drawTextItem(const QPointF& at, const QTextItem& item) override
        {
            const QRectF box(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent());
            runs.push_back({ item.text(), transform.mapRect(box) });
        }
        Type type() const override { return QPaintEngine::User; }

        QTransform transform;
        std::vector<Run> runs;
    };

    // A device of the widget's size and resolution, so that fonts measure as on screen.
    struct Recorder : QPaintDevice {
        explicit Recorder(const QWidget& widget)
            : widget(widget)
        {
        }
        QPaintEngine* paintEngine() const override { return &engine; }
        int metric(PaintDeviceMetric metric) const override
        {
            switch (metric) {
            case PdmWidth:
                return widget.width();
            case PdmHeight:
                return widget.height();
            case PdmDevicePixelRatioScaled:
                return int(devicePixelRatioFScale());
            case PdmDevicePixelRatio:
                return 1;
            case PdmWidthMM:
                return widget.widthMM();
            case PdmHeightMM:
                return widget.heightMM();
            case PdmDpiX:
            case PdmPhysicalDpiX:
                return widget.logicalDpiX();
            case PdmDpiY:
            case PdmPhysicalDpiY:
                return widget.logicalDpiY();
            case PdmNumColors:
                return INT_MAX;
            default:
                return 32;
            }
        }

        const QWidget& widget;
        mutable Engine engine;
    };

    std::vector<Run> runs;
};
