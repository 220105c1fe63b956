#pragma once
// CShatterAction: breaks a picture element into columns x rows shards that drift apart while
// fading out (explode) or drift together while fading in (gather), over `duration` ms.
//
// Shards go column by column, top to bottom within a column; each one's scatter offset, between
// -spread and spread - 1 in x and in y, is drawn from EffectsRandom when the action is built, so
// the order in which shatters are created decides their scatters.
//
// Ownership: the shards are elements of the screen and of this action (one reference each);
// they leave the screen when the action is destroyed. The action keeps a reference to the
// source element, so an exploding caller may take the element off the screen right after
// starting it. Pausable. Frame thread only.
#include <memory>
#include <vector>

#include "anim/PausableAction.h"

class CImageVisual;
class CScreen;

class CShatterAction : public CPausableAction {
public:
    struct Point {
        int32_t x = 0;
        int32_t y = 0;
    };

    CShatterAction(CScreen* screen, CImageVisual* element, int columns, int rows, int spread,
                   int duration, bool explode, float accelerationX, float accelerationY);
    ~CShatterAction() override;

    void StartAt(uint32_t now) override;
    void Step(uint32_t now) override;
    void Finish() override;
    virtual void BuildShards();

    CScreen* screen;
    CImageVisual* element;
    std::vector<CImageVisual*> shards;
    std::vector<Point> targets;
    std::vector<Point> homes;
    int32_t duration;
    int32_t columns;
    int32_t rows;
    int32_t spread;
    float accelerationX;
    float accelerationY;
    float shardWidth;
    float shardHeight;
    bool explode;
};
