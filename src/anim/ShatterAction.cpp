/*
 * Cuts the source element into shard images at construction, then places each shard by formula
 * from the elapsed time at every step. An explosion runs the motion time tau upwards from 0, a
 * gathering runs it down to 0, so both share one path and one opacity rule. The vectors shards,
 * homes and targets are parallel: index i means the same shard in all three. Finish settles only
 * the flag and the source's visibility; the shards go in the destructor.
 */
#include "anim/ShatterAction.h"

#include <cassert>

#include "anim/EffectsRandom.h"
#include "scene/Screen.h"
#include "ui/ImageVisual.h"

namespace {
constexpr int32_t kShardLayerOffset = 100000;

// Where a shard stands at tau ms: a straight line from home away from its target, bent by the
// acceleration.
int32_t Along(int32_t home, int32_t target, float duration, float tau, float acceleration)
{
    // Without acceleration a shard ends at the mirror image of its target: home 100 and target 110
    // over 1000 ms give 95 at tau 500 and 90 at tau 1000. At tau 0 the result is home itself.
    const float h = static_cast<float>(home);
    const float t = static_cast<float>(target);
    return static_cast<int32_t>((h - t) / duration * tau + tau * tau * acceleration * 0.5f + h);
}
// Where shard `index` of `count` begins along a side of `length` pixels: trunc(index * length /
// count), in whole numbers so that the last edge is exactly the side's end.
int Edge(int index, int length, int count) { return index * length / count; }
}  // namespace

CShatterAction::CShatterAction(CScreen* screen_, CImageVisual* element_, int columns_, int rows_,
                               int spread_, int duration_, bool explode_, float accelerationX_,
                               float accelerationY_)
    : screen(screen_), element(element_), duration(duration_), columns(columns_), rows(rows_),
      spread(spread_), accelerationX(accelerationX_), accelerationY(accelerationY_),
      shardWidth(static_cast<float>(element_->width) / static_cast<float>(columns_)),
      shardHeight(static_cast<float>(element_->height) / static_cast<float>(rows_)),
      explode(explode_)
{
    assert(screen && element && "a shatter needs a screen and an element");
    assert(columns > 0 && rows > 0 && spread > 0 && duration > 0 && "a shatter needs shards, a spread and a time");
    element->AddRef();
    BuildShards();
}

CShatterAction::~CShatterAction()
{
    // Each shard leaves the screen before this action's reference to it is given up.
    for (CImageVisual* shard : shards) {
        screen->RemoveElement(shard);
        shard->Release(true);
    }
    element->Release(true);
}

void CShatterAction::BuildShards()
{
    // Reads the element, the grid and the spread, so the constructor calls it only once these are
    // set.
    const int count = columns * rows;
    shards.reserve(count);
    homes.reserve(count);
    targets.reserve(count);
    // With spread 8 the range is 16, so a draw modulo 16 gives 0 to 15, and taking 8 away leaves
    // an offset of -8 to 7.
    const uint32_t range = 2u * static_cast<uint32_t>(spread);
    for (int k = 0; k < count; ++k) {
        // k runs down each column first: with 3 rows, k = 7 is column 2, row 1.
        const int column = k / rows, row = k % rows;
        // A width of 50 in 3 columns has edges 0, 16, 33 and 50, so the shards are 16, 17 and 17
        // pixels wide and cover the whole picture.
        const int ox = Edge(column, element->width, columns), oy = Edge(row, element->height, rows);
        // Each shard reaches the next one's edge: a fractional shard size truncated for every
        // shard would leave an uncovered line of pixels between them.
        const int w = Edge(column + 1, element->width, columns) - ox;
        const int h = Edge(row + 1, element->height, rows) - oy;
        const Point home{element->anchorX + ox, element->anchorY + oy};
        auto* shard = new CImageVisual(home.x, home.y, element->z + kShardLayerOffset, element->surface,
                                       element->srcX + ox, element->srcY + oy, w, h, true, false, false);
        // The same opacity that Step computes at elapsed time 0, so the first step causes no jump.
        shard->SetOpacity(explode ? 255 : 0);
        shard->AddRef();
        screen->AddElement(shard);
        screen->SetColorKeyFromPixel(shard, 0, 0);
        // Two draws per shard, x before y. Another draw in this loop, or a change of order, would
        // change every later scatter from the same seed.
        const uint32_t g1 = EffectsRandom::Next();
        const uint32_t g2 = EffectsRandom::Next();
        const Point target{ox + static_cast<int32_t>(g1 % range) - spread + element->anchorX,
                           oy + static_cast<int32_t>(g2 % range) - spread + element->anchorY};
        shards.push_back(shard);
        homes.push_back(home);
        targets.push_back(target);
    }
}

void CShatterAction::StartAt(uint32_t now)
{
    CPausableAction::StartAt(now);
    // The shards stand exactly over the source at this moment, so hiding it leaves the picture
    // looking whole.
    if (explode) element->visible = false;
}

void CShatterAction::Step(uint32_t now)
{
    if (paused || finished) return;
    const int32_t elapsed = static_cast<int32_t>(now - static_cast<uint32_t>(startTick));
    if (elapsed >= duration) {
        Finish();
        return;
    }
    const float d = static_cast<float>(duration);
    // At 100 of 400 ms an explosion has tau 100 and opacity 255 - 63 = 192, while a gathering has
    // tau 300 and opacity 255 - 191 = 64.
    const float tau = static_cast<float>(explode ? elapsed : duration - elapsed);
    const uint32_t opacity = 255u - static_cast<uint32_t>(tau / d * 255.0f);
    for (size_t i = 0; i < shards.size(); ++i) {
        CImageVisual* shard = shards[i];
        shard->x = shard->anchorX = Along(homes[i].x, targets[i].x, d, tau, accelerationX);
        shard->y = shard->anchorY = Along(homes[i].y, targets[i].y, d, tau, accelerationY);
        shard->SetOpacity(opacity);
    }
}

void CShatterAction::Finish()
{
    finished = true;
    // A gathering hands over to the source element here; after an explosion the source stays
    // hidden.
    if (!explode) element->visible = true;
}
