/*
 * Tests the shape nodes, the shape list and the mix functions apart from the dialog. Geometry
 * tests pin how a node's corners, grow and handles map to pixels; list tests pin how selection and
 * deletion move the flags and SelectedIndex. Mask tests compare BuildMixMask, with and without a
 * TMixMaskCache, against a reference that paints every fade step whole, and BuildMixResult and
 * BuildMixBackground are checked on small pictures.
 */
#include <QPainter>
#include <QtTest>
#include <set>

#include "PhotoMix.h"
#include "VectorGraphicsListLibrary.h"

namespace {

// Callers vary only the pen width, which scales how far a grow moves the outline, as
// GrowIsOutwardWhateverTheCornerOrder shows.
std::unique_ptr<TRectangleNode> Rect(TPoint a, TPoint b, int32_t penWidth = 1) {
    return std::make_unique<TRectangleNode>(0x00FF00, 0, penWidth, a, b);
}

// The node drawn filled in white on black, as the mask builder draws it.
QImage DrawFilled(const TVectorGraphicsNode& node, QSize size, int32_t grow) {
    // Only the red channel is read later, so white on black gives 255 inside and 0 outside.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::white);
    node.Draw(p, grow);
    return image;
}

// The smallest rectangle holding every non-black pixel, right and bottom exclusive.
QRect Covered(const QImage& image) {
    // Starting l and t at the size and r and b at −1 makes an all-black image give an empty
    // rectangle.
    int l = image.width(), t = image.height(), r = -1, b = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qRed(image.pixel(x, y)) != 0) {
                l = std::min(l, x), t = std::min(t, y), r = std::max(r, x + 1), b = std::max(b, y + 1);
            }
    // QRect takes inclusive corners, hence r − 1 and b − 1: columns 100 to 299 give a right corner
    // of 299.
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

// Every step of every shape filled whole, darkest first: what the mask must equal.
QImage EveryStepPainted(const TVectorGraphicsList& shapes, QSize size, int steps) {
    QImage mask(size, QImage::Format_RGB32);
    mask.fill(Qt::black);
    QPainter p(&mask);
    for (int s = 1; s <= steps; ++s) {
        // Step s paints grey MulDivRound(255, s, steps) grown by steps − s: with 30 steps, step 1
        // is grey 9 grown by 29 and step 30 is white and not grown, so each later, brighter step
        // overwrites the inner part of the earlier ones.
        const int g = MulDivRound(255, s, steps);
        p.setPen(QPen(QColor(g, g, g), 1));
        p.setBrush(QColor(g, g, g));
        shapes.DrawAllGrown(p, steps - s);
    }
    return mask;
}

QImage Photo(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, (x + 2 * y) % 256));
    return image;
}

}  // namespace

class PhotoMixTest : public QObject {
    Q_OBJECT
private slots:
    void NormalizeAndDrawBetweenCorners() {
        auto node = Rect({300, 200}, {100, 50});
        // Before normalising the shape already covers the rectangle between the two points.
        QCOMPARE(Covered(DrawFilled(*node, {400, 300}, 0)), QRect(QPoint(100, 50), QPoint(299, 199)));
        // Normalize orders the corners; here both coordinates swap.
        node->Normalize();
        QCOMPARE(node->TopLeft, (TPoint{100, 50}));
        QCOMPARE(node->BottomRight, (TPoint{300, 200}));
    }

    void GrowIsOutwardWhateverTheCornerOrder() {
        // Grow 3 with pen width 2: six pixels outside every edge, also with the corners swapped.
        const QRect expected(QPoint(94, 44), QPoint(305, 205));
        // Right and bottom are exclusive, so 94 = 100 − 6 and 305 = 299 + 6; the third pair mixes
        // the corners, bottom-left with top-right.
        for (auto [a, b] : {std::pair{TPoint{100, 50}, TPoint{300, 200}}, std::pair{TPoint{300, 200}, TPoint{100, 50}},
                            std::pair{TPoint{100, 200}, TPoint{300, 50}}}) {
            auto node = Rect(a, b, 2);
            QCOMPARE(Covered(DrawFilled(*node, {400, 300}, 3)), expected);
            // A negative grow shrinks it.
            QCOMPARE(Covered(DrawFilled(*node, {400, 300}, -3)), QRect(QPoint(106, 56), QPoint(293, 193)));
        }
        // The ellipse and the rounded rectangle use the same grown box.
        TEllipseNode ellipse(0, 0, 2, {300, 200}, {100, 50});
        // The ellipse is given with swapped corners, so it too must grow outward before
        // normalising.
        QCOMPARE(Covered(DrawFilled(ellipse, {400, 300}, 3)), expected);
        TRoundRectangleNode round(0, 0, 2, {100, 50}, {300, 200});
        QCOMPARE(Covered(DrawFilled(round, {400, 300}, 3)), expected);
    }

    void HandleAtCorners() {
        auto node = Rect({100, 50}, {300, 200});
        const struct {
            int x, y, handle;
        } cases[] = {{104, 50, 0}, {96, 46, 1}, {103, 53, 1}, {95, 50, 0}, {296, 196, 2}, {300, 200, 2},
                     {304, 200, 0}, {100, 200, 3}, {300, 50, 4}, {200, 120, 0}};
        // Per the cases, 1 to 4 are the top-left, bottom-right, bottom-left and top-right corners
        // and 0 is no handle. At the corner (100, 50), x 96 and 103 hit while 95 and 104 miss, so
        // the box reaches four pixels before the corner and three after it.
        for (const auto& c : cases) QCOMPARE(node->HandleAt(c.x, c.y, HandleHalfSize), c.handle);
    }

    void SelectionWithShift() {
        TVectorGraphicsList list;
        list.Add(Rect({0, 0}, {100, 100}));
        list.Add(Rect({50, 50}, {150, 150}));
        // Both rectangles hold (60, 60); here without Shift the first node in the list is taken.
        list.SelectAt(false, 60, 60);
        QVERIFY(list.Items(0)->Selected && !list.Items(1)->Selected);
        QCOMPARE(list.SelectedIndex, 0);
        // Shift on a point inside the selected node and an unselected one behind it adds that one.
        list.SelectAt(true, 60, 60);
        QVERIFY(list.Items(0)->Selected && list.Items(1)->Selected);
        QCOMPARE(list.SelectedIndex, 1);
        QCOMPARE(list.SelectedHandleAt(100, 100), 0);  // two selected: no handle
        // Without Shift the selection starts over: one node only per call.
        list.SelectAt(false, 60, 60);
        QCOMPARE(list.SelectedCount(), 1);
        // Node 0 is the one selected again: (100, 100) is its bottom-right corner, handle 2.
        QCOMPARE(list.SelectedHandleAt(100, 100), 2);
        // Right and bottom edges are outside the node.
        list.SelectAt(false, 150, 150);
        QCOMPARE(list.SelectedCount(), 0);
        QCOMPARE(list.SelectedIndex, NoSelection);
        QVERIFY(list.SelectedNode() == nullptr);
        // (50, 50) is node 1's top-left corner, but with nothing selected no handle is found.
        QCOMPARE(list.SelectedHandleAt(50, 50), 0);
    }

    void MoveSelectedOnly() {
        TVectorGraphicsList list;
        list.Add(Rect({0, 0}, {10, 10}));
        list.Add(Rect({20, 20}, {30, 30}));
        list.SelectIndex(1);
        // Only node 1 moves: (20, 20) + (5, −2) = (25, 18), and (30, 30) becomes (35, 28).
        list.MoveSelected({5, -2});
        QCOMPARE(list.Items(0)->TopLeft, (TPoint{0, 0}));
        QCOMPARE(list.Items(1)->TopLeft, (TPoint{25, 18}));
        QCOMPARE(list.Items(1)->BottomRight, (TPoint{35, 28}));
        // The top-left corner counts as inside; (5, 5) lies in node 0, which is not selected.
        QVERIFY(list.PointInSelected({25, 18}));
        QVERIFY(!list.PointInSelected({5, 5}));
    }

    void DeleteSelectedMiddleOfThree() {
        TVectorGraphicsList list;
        for (int i = 0; i < 3; ++i) list.Add(Rect({i * 10, 0}, {i * 10 + 5, 5}));
        TVectorGraphicsNode* first = list.Items(0);
        TVectorGraphicsNode* last = list.Items(2);
        list.SelectIndex(1);
        list.DeleteSelected();
        QCOMPARE(list.Count(), 2);
        // The remaining nodes keep their addresses, and the node after the deleted one becomes
        // selected at its index, 1.
        QCOMPARE(list.Items(0), first);
        QCOMPARE(list.Items(1), last);
        QVERIFY(!first->Selected && last->Selected);
        QCOMPARE(list.SelectedIndex, 1);
        // Nothing selected: nothing removed, no current node.
        list.SelectAll(false);
        list.SelectIndex(0);
        // Clearing the flag by hand leaves SelectedIndex at 0 with no node flagged; DeleteSelected
        // removes nothing and then resets SelectedIndex.
        list.Items(0)->Selected = false;
        list.DeleteSelected();
        QCOMPARE(list.Count(), 2);
        QCOMPARE(list.SelectedIndex, NoSelection);
        list.SelectAll(true);
        list.DeleteSelected();
        QCOMPARE(list.Count(), 0);
        QCOMPARE(list.SelectedIndex, NoSelection);
    }

    void DefaultShapeFadesOver29Pixels() {
        TVectorGraphicsList shapes;
        // The default shape is one rounded rectangle inset 32 pixels from each edge, already
        // selected as the current node.
        ResetMixShapes(shapes, 640, 480, DefaultFeatherSteps);
        QCOMPARE(shapes.Count(), 1);
        QVERIFY(dynamic_cast<TRoundRectangleNode*>(shapes.Items(0)) != nullptr);
        QCOMPARE(shapes.Items(0)->TopLeft, (TPoint{32, 32}));
        QCOMPARE(shapes.Items(0)->BottomRight, (TPoint{608, 448}));
        QCOMPARE(shapes.SelectedIndex, 0);
        QVERIFY(shapes.Items(0)->Selected);

        const QImage mask = BuildMixMask(shapes, {640, 480}, DefaultFeatherSteps);
        // Row 240 is mid-height, away from the rounded corners, so the fade along it is that of a
        // straight edge.
        const int y = 240;
        auto grey = [&](int x) { return qRed(mask.pixel(x, y)); };
        // Column 2 is 30 pixels outside the left edge at 32, and column 637 is 30 outside the
        // right edge, whose last inside column is 607; both lie past the band.
        QCOMPARE(grey(2), 0);
        QCOMPARE(grey(32), 255);
        QCOMPARE(grey(607), 255);
        QCOMPARE(grey(637), 0);
        std::set<int> left, right;
        for (int i = 0; i < 29; ++i) {
            // Distance 1 … 29 outside each edge: MulDiv(255, 30 − d, 30), darker outward.
            const int expected = MulDivRound(255, 30 - (i + 1), 30);
            QCOMPARE(grey(31 - i), expected);
            QCOMPARE(grey(608 + i), expected);
            left.insert(grey(31 - i));
            right.insert(grey(608 + i));
        }
        // 29 distinct greys per side: each step of the band lands on its own pixel.
        QCOMPARE(int(left.size()), 29);
        QCOMPARE(int(right.size()), 29);
        QCOMPARE(grey(3), 9);  // 255 / 30 = 8.5 rounds to 9

        const QImage photo = Photo(640, 480);
        const QImage result = BuildMixResult(photo, BuildMixBackground({640, 480}, MixFillMode::Colour, Qt::black, {}), mask);
        QCOMPARE(result.pixel(320, 240), photo.pixel(320, 240));
        QCOMPARE(result.pixel(1, 240), qRgb(0, 0, 0));
        QCOMPARE(result.pixel(639, 479), qRgb(0, 0, 0));
    }

    void LargePicturesAreReduced() {
        bool reduced = false;
        // 2000 × 1000 is bound by width, since 1024 / 2000 = 0.512 is below 768 / 1000, giving a
        // height of 512; 800 × 1600 is bound by height, 768 / 1600 = 0.48, giving a width of 384.
        QCOMPARE(MixForegroundSize(2000, 1000, &reduced), QSize(1024, 512));
        QVERIFY(reduced);
        QCOMPARE(MixForegroundSize(640, 480, &reduced), QSize(640, 480));
        QVERIFY(!reduced);
        // A size of exactly 1024 × 768 is kept, so both limits are inclusive.
        QCOMPARE(MixForegroundSize(1024, 768, &reduced), QSize(1024, 768));
        QVERIFY(!reduced);
        QCOMPARE(MixForegroundSize(800, 1600, &reduced), QSize(384, 768));
        QVERIFY(reduced);
    }

    void DragThresholdIsStrict() {
        // The two drags differ by one pixel of height: 5 by 3 adds no shape, 5 by 4 does, in
        // either direction.
        QVERIFY(!MixDragAddsShape({10, 10}, {15, 13}));
        QVERIFY(MixDragAddsShape({10, 10}, {15, 14}));
        QVERIFY(MixDragAddsShape({15, 14}, {10, 10}));
        QVERIFY(dynamic_cast<TEllipseNode*>(NewMixShape(4, {1, 2}).get()) != nullptr);
        QVERIFY(NewMixShape(1, {1, 2}) == nullptr);
    }

    void OneStepIsAHardEdge() {
        TVectorGraphicsList shapes;
        shapes.Add(Rect({10, 10}, {30, 20}));
        // With one step there is only grey 255 and no grow, so the mask is the shape itself with
        // its right and bottom edges excluded.
        const QImage mask = BuildMixMask(shapes, {40, 30}, 1);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool inside = x >= 10 && x < 30 && y >= 10 && y < 20;
                QCOMPARE(qRed(mask.pixel(x, y)), inside ? 255 : 0);
            }
    }

    void OverlapIsNeverDarker() {
        const QSize size(120, 90);
        auto single = [&](TPoint a, TPoint b) {
            TVectorGraphicsList one;
            one.Add(Rect(a, b));
            return BuildMixMask(one, size, 12);
        };
        const QImage maskA = single({20, 20}, {70, 60});
        TVectorGraphicsList both;
        both.Add(Rect({20, 20}, {70, 60}));
        both.Add(std::make_unique<TEllipseNode>(0x00FF00, 2, 1, TPoint{50, 30}, TPoint{100, 75}));
        TVectorGraphicsList ellipseOnly;
        ellipseOnly.Add(std::make_unique<TEllipseNode>(0x00FF00, 2, 1, TPoint{50, 30}, TPoint{100, 75}));
        const QImage maskE = BuildMixMask(ellipseOnly, size, 12);
        const QImage mask = BuildMixMask(both, size, 12);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                QCOMPARE(qRed(mask.pixel(x, y)), std::max(qRed(maskA.pixel(x, y)), qRed(maskE.pixel(x, y))));
        QCOMPARE(qRed(mask.pixel(60, 50)), 255);  // inside both
    }

    // The mask paints each step's ring only, skipping what the next step covers: it must come
    // out pixel for pixel as if every step were painted whole, for every kind and size of shape,
    // overlapping, unnormalised, wider pens and shapes reaching past the picture.
    void MaskEqualsEveryStepPaintedWhole_data() {
        // Each row sets the step count, the pen width and whether every shape is added with its
        // corners swapped.
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("penWidth");
        QTest::addColumn<bool>("swapped");
        QTest::newRow("30 steps") << 30 << 1 << false;
        QTest::newRow("1 step") << 1 << 1 << false;
        QTest::newRow("7 steps, pen 3") << 7 << 3 << false;
        QTest::newRow("128 steps, swapped corners") << 128 << 1 << true;
    }
    void MaskEqualsEveryStepPaintedWhole() {
        QFETCH(int, steps);
        QFETCH(int, penWidth);
        QFETCH(bool, swapped);
        const QSize size(420, 330);
        TVectorGraphicsList shapes;
        auto add = [&](int kind, TPoint a, TPoint b) {
            if (swapped) std::swap(a, b);
            if (kind == 0) shapes.Add(std::make_unique<TRectangleNode>(0x00FF00, 2, penWidth, a, b));
            if (kind == 1) shapes.Add(std::make_unique<TRoundRectangleNode>(0x00FF00, 2, penWidth, a, b));
            if (kind == 2) shapes.Add(std::make_unique<TEllipseNode>(0x00FF00, 2, penWidth, a, b));
        };
        add(1, {40, 40}, {380, 290});    // the default kind, large
        add(2, {150, 20}, {400, 200});   // an ellipse over it
        add(2, {200, 250}, {215, 320});  // a thin ellipse
        add(1, {10, 200}, {40, 215});    // a rounded rectangle smaller than its corners
        add(0, {300, 280}, {460, 360});  // a rectangle past the edges
        add(2, {-50, -30}, {90, 60});    // an ellipse past the corner
        auto differing = [&](const QImage& mask) {
            // The reference is rebuilt on each call because the shapes change between calls.
            const QImage expected = EveryStepPainted(shapes, size, steps);
            int count = 0;
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x) count += mask.pixel(x, y) != expected.pixel(x, y);
            return count;
        };
        QCOMPARE(differing(BuildMixMask(shapes, size, steps)), 0);

        // With the single shapes' masks kept, after moves and a resize.
        TMixMaskCache cache;
        QCOMPARE(differing(BuildMixMask(shapes, size, steps, &cache)), 0);
        // The moves and the resize change the nodes directly, without telling the list or the
        // cache, so the cache has to notice the change from the nodes themselves.
        shapes.Items(1)->MoveBy({-37, 23});
        shapes.Items(5)->MoveBy({11, 100});
        QCOMPARE(differing(BuildMixMask(shapes, size, steps, &cache)), 0);
        shapes.Items(0)->BottomRight.X += 5;
        QCOMPARE(differing(BuildMixMask(shapes, size, steps, &cache)), 0);
    }

    // A shape moved within the picture is not drawn again; resized, or reaching the picture's
    // edge (where the outlines are cut), it is.
    void MovedShapeIsNotDrawnAgain() {
        const QSize size(400, 300);
        TVectorGraphicsList shapes;
        shapes.Add(std::make_unique<TEllipseNode>(0x00FF00, 2, 1, TPoint{150, 100}, TPoint{250, 180}));
        shapes.Add(std::make_unique<TRoundRectangleNode>(0x00FF00, 2, 1, TPoint{60, 60}, TPoint{340, 240}));
        TMixMaskCache cache;
        // Drawn counts the single-shape masks drawn so far: one per shape here.
        const QImage first = BuildMixMask(shapes, size, 20, &cache);
        QCOMPARE(cache.Drawn, 2);
        // A move within the picture reuses the ellipse's mask shifted, so Drawn stays at 2.
        shapes.Items(0)->MoveBy({30, -20});
        QCOMPARE(BuildMixMask(shapes, size, 20, &cache), EveryStepPainted(shapes, size, 20));
        QCOMPARE(cache.Drawn, 2);
        shapes.Items(0)->MoveBy({-30, 20});
        QCOMPARE(BuildMixMask(shapes, size, 20, &cache), first);
        QCOMPARE(cache.Drawn, 2);
        // A new size changes the outline, so the ellipse is drawn again.
        shapes.Items(0)->BottomRight.Y += 4;
        QCOMPARE(BuildMixMask(shapes, size, 20, &cache), EveryStepPainted(shapes, size, 20));
        QCOMPARE(cache.Drawn, 3);
        shapes.Items(0)->MoveBy({150, 0});  // past the right edge
        // From (150, 100)–(250, 184) the move gives a right edge of 400, the picture's width, so
        // the outline is cut there and the ellipse is drawn again.
        QCOMPARE(BuildMixMask(shapes, size, 20, &cache), EveryStepPainted(shapes, size, 20));
        QCOMPARE(cache.Drawn, 4);
        QCOMPARE(BuildMixMask(shapes, size, 21, &cache), EveryStepPainted(shapes, size, 21));
        QCOMPARE(cache.Drawn, 6);  // another band width draws both again
    }

    void NoShapeGivesThePlainBackground() {
        TVectorGraphicsList shapes;
        ResetMixShapes(shapes, 64, 48, 5);
        // ResetMixShapes selects its shape, so DeleteSelected empties the list.
        shapes.DeleteSelected();
        QCOMPARE(shapes.Count(), 0);
        const QImage background = BuildMixBackground({64, 48}, MixFillMode::Colour, QColor(10, 200, 30), {});
        const QImage result = BuildMixResult(Photo(64, 48), background, BuildMixMask(shapes, {64, 48}, 5));
        // With an all-black mask the photo contributes nothing.
        QCOMPARE(result, background);
    }

    void BlendAndTiles() {
        QImage fg(1, 1, QImage::Format_RGB32), bg(1, 1, QImage::Format_RGB32), mask(1, 1, QImage::Format_RGB32);
        fg.fill(qRgb(200, 100, 0));
        bg.fill(qRgb(10, 255, 255));
        mask.fill(qRgb(128, 0, 0));  // only the red byte counts
        // (128 × 200 + 127 × 10) div 255 = 105; (128 × 100 + 127 × 255) div 255 = 177; 127 × 255 div 255.
        QCOMPARE(BuildMixResult(fg, bg, mask).pixel(0, 0), qRgb(105, 177, 127));

        QImage tile(3, 2, QImage::Format_RGB32);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) tile.setPixel(x, y, qRgb(x * 80, y * 80, 7));
        // The tile repeats from the origin: pixel (x, y) takes tile pixel (x mod 3, y mod 2), so
        // (6, 4) takes (0, 0).
        const QImage tiled = BuildMixBackground({7, 5}, MixFillMode::Tile, Qt::red, tile);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) QCOMPARE(tiled.pixel(x, y), tile.pixel(x % 3, y % 2));
        // An empty tile is never repeated: the fill colour stands in.
        QCOMPARE(BuildMixBackground({7, 5}, MixFillMode::Tile, Qt::red, QImage()).pixel(6, 4), qRgb(255, 0, 0));
        // The colour mode ignores the tile.
        QCOMPARE(BuildMixBackground({7, 5}, MixFillMode::Colour, Qt::blue, tile).pixel(0, 0), qRgb(0, 0, 255));
    }
};

QTEST_MAIN(PhotoMixTest)
#include "PhotoMixTest.moc"
