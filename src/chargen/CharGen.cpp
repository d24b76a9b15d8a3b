#include "chargen/CharGen.h"

#include "chargen/CgCompositor.h"
#include "chargen/CgDocument.h"
#include "chargen/CgItemKeys.h"
#include "chargen/CgItemRenderer.h"
#include "chargen/CgMotion.h"
#include "chargen/CgSequenceMotion.h"
#include "chargen/CgVisibility.h"
#include "chargen/CharGenLog.h"

#include <QElapsedTimer>
#include <algorithm>

using CgItemKeys::kAlphaAttribute;
using CgItemKeys::kNo;
using CgItemKeys::kPosXAttribute;
using CgItemKeys::kPosYAttribute;
using CgItemKeys::kPropsElement;
using CgItemKeys::kShowAttribute;
using CgItemKeys::kYes;

namespace {

// Draws an item's layer; the drawing of a plain or special text is counted in textDraws.
std::shared_ptr<const CgLayer> drawLayer(const CgItemData& data, std::atomic<qint64>& textDraws)
{
    if (data.kind == CgItemKind::Text || data.kind == CgItemKind::SpecialText)
        textDraws.fetch_add(1, std::memory_order_relaxed);
    return std::make_shared<const CgLayer>(CgItemRenderer::render(data));
}

} // namespace

// One item as the generator holds it: its properties, its opacity over time, the layer it was
// last drawn into and the state of a picture sequence.
struct CgItem
{
    CgItemData data;
    CgVisibility visibility;
    std::shared_ptr<const CgLayer> layer; // null: to be drawn again
    quint64 version = 0;                  // changes with every change of the drawn look
    std::shared_ptr<CgMotion> motion;     // what moves in it; null when it stands still
    bool sequenceHeld = false;

    const std::shared_ptr<const CgLayer>& ensureLayer(std::atomic<qint64>& textDraws)
    {
        if (!layer)
            layer = drawLayer(data, textDraws);
        return layer;
    }

    QPoint position() const
    {
        return {CgItemRenderer::intValue(data.attribute(kPropsElement, kPosXAttribute)),
                CgItemRenderer::intValue(data.attribute(kPropsElement, kPosYAttribute))};
    }

    double alpha() const
    {
        const QString text = data.attribute(kPropsElement, kAlphaAttribute);
        if (text.trimmed().isEmpty())
            return 1.0;
        return std::clamp(CgItemRenderer::intValue(text), 0, 255) / 255.0;
    }
};

namespace {

CharGen::Clock steadyClock()
{
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return [timer]() { return timer->elapsed(); };
}

std::unique_ptr<CgItem> makeItem(CgItemData data, qint64 t, int pictureWaitMs)
{
    auto item = std::make_unique<CgItem>();
    const QString show = data.attribute(kPropsElement, kShowAttribute);
    item->visibility = CgVisibility(show.isEmpty() || CgItemKeys::isYes(show));
    item->motion = CgMotion::create(data, t, pictureWaitMs);
    item->data = std::move(data);
    return item;
}

} // namespace

CharGen::CharGen(Clock clock)
    : m_clock(clock ? std::move(clock) : steadyClock()), m_pictureWaitMs(CgSequenceMotion::kWaitMs)
{
}

void CharGen::setPictureWaitMs(int waitMs)
{
    m_pictureWaitMs.store(waitMs);
}

CharGen::~CharGen() = default;

qint64 CharGen::now() const
{
    return m_clock();
}

CharGen::Items::iterator CharGen::locate(const QString& id)
{
    return std::find_if(m_items.begin(), m_items.end(),
                        [&](const auto& item) { return item->data.id == id; });
}

CgItem* CharGen::find(const QString& id)
{
    const auto it = locate(id);
    return it == m_items.end() ? nullptr : it->get();
}

namespace {

// Boxes and plain texts are drawn from their properties alone: the same properties give the
// same drawing. Pictures (their file may have changed) and clock texts (the time) are drawn anew.
bool drawnFromPropertiesAlone(CgItemKind kind)
{
    return kind == CgItemKind::Rect || kind == CgItemKind::Text;
}

} // namespace

void CharGen::warnIfNotDrawn(const QString& id, const CgLayer& layer)
{
    if (layer.notDrawn.isEmpty())
        return;
    {
        std::lock_guard lock(m_warnedMutex);
        if (m_warned.contains(id + u'\n' + layer.notDrawn))
            return;
        m_warned.insert(id + u'\n' + layer.notDrawn);
    }
    qCWarning(lcCharGen).noquote()
        << QStringLiteral("The item \"%1\" is not drawn: %2").arg(id, layer.notDrawn);
}

void CharGen::loadFile(const QString& fileName)
{
    CgDocumentData doc = CgDocument::readFile(fileName);
    // The editor reloads the whole document for a change to one item (undo, redo, a special
    // text's edit): an item loaded again with the very same properties keeps its drawing.
    QHash<QString, std::pair<CgItemData, std::shared_ptr<const CgLayer>>> drawn;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& item : m_items)
            if (item->layer && drawnFromPropertiesAlone(item->data.kind))
                drawn.insert(item->data.id, {item->data, item->layer});
    }
    Items items;
    items.reserve(size_t(doc.items.size()));
    // Content files and picture folders are read here, on the loading thread, too.
    const qint64 t = now();
    for (CgItemData& data : doc.items) {
        items.push_back(makeItem(std::move(data), t, m_pictureWaitMs.load()));
        CgItem& item = *items.back();
        const auto same = drawn.constFind(item.data.id);
        if (same != drawn.constEnd() && same->first == item.data)
            item.layer = same->second;
        else // drawn here, on the loading thread, so the frame thread finds every layer ready
            item.layer = drawLayer(item.data, m_textDraws);
        warnIfNotDrawn(item.data.id, *item.layer);
    }
    {
        std::lock_guard lock(m_mutex);
        m_items.swap(items);
    }
    // The old items go here, outside the lock (their picture readers stop on the way).
}

QString CharGen::itemProperty(const QString& id, const QString& key)
{
    std::lock_guard lock(m_mutex);
    CgItem* item = find(id);
    if (!item)
        return {};
    if (key == CgItemKeys::kWidth)
        return QString::number(item->ensureLayer(m_textDraws)->size.width());
    if (key == CgItemKeys::kHeight)
        return QString::number(item->ensureLayer(m_textDraws)->size.height());
    if (key == CgItemKeys::kShow)
        return item->visibility.target() ? kYes : kNo;
    return CgItemKeys::get(item->data, key);
}

void CharGen::setItemProperty(const QString& id, const QString& key, const QString& value)
{
    CgItemData changed;
    quint64 version = 0;
    {
        std::lock_guard lock(m_mutex);
        CgItem* item = find(id);
        if (!item)
            return;
        switch (CgItemKeys::set(item->data, key, value)) {
        case CgItemKeys::Effect::Appearance:
            item->data.kind = CgItemData::kindOf(item->data);
            item->layer.reset();
            item->version = version = ++m_lastVersion;
            changed = item->data;
            break;
        case CgItemKeys::Effect::Visibility:
            item->visibility.set(CgItemKeys::isYes(value), now());
            return;
        default:
            return;
        }
    }
    // Draw the new look outside the lock, so the frame thread does not wait for it, and keep it
    // unless the item changed again (or went) meanwhile.
    auto layer = drawLayer(changed, m_textDraws);
    warnIfNotDrawn(changed.id, *layer);
    std::shared_ptr<CgMotion> motion = CgMotion::create(changed, now(), m_pictureWaitMs.load());
    std::lock_guard lock(m_mutex);
    for (const auto& item : m_items) {
        if (item->version == version) {
            if (!item->layer)
                item->layer = std::move(layer);
            if (motion)
                motion->hold(item->sequenceHeld);
            item->motion.swap(motion);
            break;
        }
    }
    // The motion replaced (or not used) goes with `motion`, after the lock is released.
}

void CharGen::showItem(const QString& id, bool show, int transitionMs)
{
    std::lock_guard lock(m_mutex);
    if (CgItem* item = find(id)) {
        // An item that appears starts its clock or ticker over.
        if (show && !item->visibility.target() && item->motion)
            item->motion->restart(now());
        item->visibility.fade(show, transitionMs, now());
        item->data.setAttribute(kPropsElement, kShowAttribute, show ? kYes : kNo);
    }
}

void CharGen::restackItem(const QString& id, int delta)
{
    std::lock_guard lock(m_mutex);
    const auto it = locate(id);
    if (it == m_items.end())
        return;
    const qint64 from = it - m_items.begin();
    const qint64 to = std::clamp<qint64>(from + delta, 0, qint64(m_items.size()) - 1);
    if (to > from)
        std::rotate(m_items.begin() + from, m_items.begin() + from + 1, m_items.begin() + to + 1);
    else if (to < from)
        std::rotate(m_items.begin() + to, m_items.begin() + from, m_items.begin() + from + 1);
}

void CharGen::removeItem(const QString& id)
{
    std::unique_ptr<CgItem> removed; // goes after the lock is released (a reader may stop)
    std::lock_guard lock(m_mutex);
    const auto it = locate(id);
    if (it != m_items.end()) {
        removed = std::move(*it);
        m_items.erase(it);
    }
}

void CharGen::setItemTiming(const QString& id, int startMs, int fadeMs, int durationMs, int, int,
                            int)
{
    std::lock_guard lock(m_mutex);
    if (CgItem* item = find(id)) {
        item->visibility.setTiming(startMs, fadeMs, durationMs, now());
        // Clocks and tickers start over when the item comes into view.
        if (item->motion)
            item->motion->restart(now() + std::max(startMs, 0));
    }
}

void CharGen::holdSequence(const QString& id, bool held)
{
    std::lock_guard lock(m_mutex);
    if (CgItem* item = find(id)) {
        item->sequenceHeld = held;
        if (item->motion)
            item->motion->hold(held);
    }
}

void CharGen::rewindSequence(const QString& id)
{
    std::lock_guard lock(m_mutex);
    if (CgItem* item = find(id); item && item->motion)
        item->motion->rewind();
}

void CharGen::registerCallback(std::shared_ptr<ICharGenCallback> callback)
{
    if (!callback)
        return;
    std::lock_guard lock(m_mutex);
    for (const Registration& r : m_callbacks)
        if (r.callback == callback)
            return;
    m_callbacks.push_back({std::move(callback), m_nextCookie++});
}

void CharGen::unregisterCallback(const std::shared_ptr<ICharGenCallback>& callback)
{
    std::lock_guard dispatch(m_dispatchMutex);
    std::lock_guard lock(m_mutex);
    std::erase_if(m_callbacks, [&](const Registration& r) { return r.callback == callback; });
}

namespace {

bool samePlacement(const std::vector<CgCompositor::Placed>& a,
                   const std::vector<CgCompositor::Placed>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.layer == y.layer && x.position == y.position && x.opacity == y.opacity;
    });
}

} // namespace

std::shared_ptr<IVideoFrame> CharGen::processFrame(std::shared_ptr<IVideoFrame> frame)
{
    if (!frame)
        return {};
    // Only the caller holds the frame (it was handed over with std::move): nobody reads it
    // afterwards, so the items are drawn on it in place. A frame anyone else holds (the reader's
    // paused or still picture, a frame given out here before) is never written to.
    const bool handedOver = frame.use_count() == 1;
    Scene scene = nextScene();
    std::shared_ptr<IVideoFrame> out;
    {
        std::lock_guard lock(m_outputMutex);
        // Layers are never changed once drawn: the same layers in the same places over the same
        // frame draw the same picture.
        if (frame == m_lastInput && samePlacement(scene.placed, m_lastPlaced))
            out = m_lastOutput;
    }
    if (!out) {
        out = handedOver ? frame : frame->clone();
        QImage image = out->image();
        CgCompositor::draw(image, scene.placed);
        std::lock_guard lock(m_outputMutex);
        m_lastInput = frame;
        m_lastPlaced = scene.placed;
        m_lastOutput = out;
    }
    dispatch(scene, int(frame->time().time / 10000));
    return out;
}

void CharGen::drawOnto(QImage& image, int mediaTimeMs)
{
    const Scene scene = nextScene();
    CgCompositor::draw(image, scene.placed);
    dispatch(scene, mediaTimeMs);
}

CharGen::Scene CharGen::nextScene()
{
    struct Moving
    {
        size_t placedIndex;
        std::shared_ptr<CgMotion> motion;
        QString id;
    };
    Scene scene;
    std::vector<CgCompositor::Placed>& placed = scene.placed;
    std::vector<Moving> moving;
    {
        std::lock_guard lock(m_mutex);
        scene.time = now();
        scene.frameNumber = m_frames++;
        for (const auto& item : m_items) {
            bool shown = false;
            while (item->visibility.advance(scene.time, &shown))
                scene.events.push_back({item->data.id, Event::Kind::Transition, shown});
            const double opacity = item->visibility.opacity(scene.time) * item->alpha();
            if (opacity <= 0.0)
                continue;
            if (item->motion) {
                moving.push_back({placed.size(), item->motion, item->data.id});
                placed.push_back({nullptr, item->position(), opacity});
                continue;
            }
            const auto& layer = item->ensureLayer(m_textDraws);
            if (layer->image.isNull())
                continue;
            placed.push_back({layer, item->position(), opacity});
        }
    }
    // What moves is drawn outside the lock: a picture sequence may wait for its reader.
    for (const Moving& m : moving) {
        bool endOfClip = false;
        placed[m.placedIndex].layer = m.motion->frameLayer(scene.time, &endOfClip);
        if (endOfClip)
            scene.events.push_back({m.id, Event::Kind::EndOfClip, false});
    }
    std::erase_if(
        placed, [](const CgCompositor::Placed& p) { return !p.layer || p.layer->image.isNull(); });
    return scene;
}

void CharGen::dispatch(const Scene& scene, int mediaTimeMs)
{
    std::lock_guard dispatch(m_dispatchMutex);
    std::vector<Registration> callbacks;
    {
        std::lock_guard lock(m_mutex);
        callbacks = m_callbacks;
    }
    for (const Registration& r : callbacks) {
        // A failing callback must not take the frame down with it.
        try {
            for (const Event& event : scene.events) {
                if (event.kind == Event::Kind::EndOfClip)
                    r.callback->OnEndOfClip(r.cookie, event.id);
                else
                    r.callback->OnTransitionDone(r.cookie, event.id, event.show);
            }
            r.callback->OnFrame(r.cookie, double(scene.time) / 1000.0, mediaTimeMs,
                                int(scene.frameNumber));
        } catch (...) {
            qCWarning(lcCharGen).noquote() << swallowedText("A generator callback");
        }
    }
}
