/*
 * Keeps an owned, ordered vector of shapes and a current index, SelectedIndex, beside each node's
 * own Selected flag; the selection methods set the two separately, and Clear and SelectAll reset
 * the index to NoSelection. Drawing walks the nodes in list order, so later nodes paint over
 * earlier ones.
 */
#include "VectorGraphicsListLibrary.h"

#include <QPainter>
#include <algorithm>

#include "LineLibrary.h"

void TVectorGraphicsList::Clear() {
    Nodes.clear();
    SelectedIndex = NoSelection;
}

int TVectorGraphicsList::SelectedCount() const {
    return int(std::count_if(Nodes.begin(), Nodes.end(), [](const auto& n) { return n->Selected; }));
}

bool TVectorGraphicsList::PointInSelected(const TPoint& p) const {
    return std::any_of(Nodes.begin(), Nodes.end(),
                       [&](const auto& n) { return n->Selected && n->ContainsPoint(p.X, p.Y); });
}

void TVectorGraphicsList::SelectAll(bool value) {
    for (auto& n : Nodes) n->Selected = value;
    SelectedIndex = NoSelection;
}

void TVectorGraphicsList::SelectIndex(int32_t index) {
    SelectedIndex = index;
    // An out-of-range index is still stored; SelectedNode then returns null for it.
    if (index >= 0 && index < Count()) Nodes[size_t(index)]->Selected = true;
}

void TVectorGraphicsList::MoveSelected(const TPoint& offset) {
    for (auto& n : Nodes)
        if (n->Selected) n->MoveBy(offset);
}

void TVectorGraphicsList::DeleteSelected() {
    if (SelectedCount() == 0) {
        SelectedIndex = NoSelection;
        return;
    }
    // Walking backward keeps the indices not yet visited valid while erasing.
    for (int i = Count() - 1; i >= 0; --i)
        if (Nodes[size_t(i)]->Selected) Nodes.erase(Nodes.begin() + i);
    if (Nodes.empty()) {
        SelectedIndex = NoSelection;
    } else {
        // The remaining last node is marked selected too, so after a deletion its flag and
        // SelectedIndex agree.
        Nodes.back()->Selected = true;
        SelectedIndex = Count() - 1;
    }
}

void TVectorGraphicsList::SelectAt(bool shift, int32_t x, int32_t y) {
    if (!shift) SelectAll(false);
    // Nodes already selected are skipped, so with shift a click on overlapping shapes adds the
    // first unselected one under the point.
    for (int i = 0; i < Count(); ++i) {
        const auto& n = Nodes[size_t(i)];
        if (!n->Selected && n->ContainsPoint(x, y)) {
            SelectIndex(i);
            return;
        }
    }
}

void TVectorGraphicsList::DrawAll(QPainter& canvas) const {
    canvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (const auto& n : Nodes) {
        // A pen width of 0 or less is drawn 1 pixel wide.
        canvas.setPen(QPen(ColorRefToQColor(n->PenColor), std::max(1, n->PenWidth), Qt::PenStyle(QtPenStyle(n->PenStyle))));
        canvas.setBrush(Qt::NoBrush);
        n->Draw(canvas, 0);
    }
}

void TVectorGraphicsList::DrawSelected(QPainter& canvas) const {
    for (const auto& n : Nodes)
        if (n->Selected) n->Draw(canvas, 0);
}

void TVectorGraphicsList::DrawAllGrown(QPainter& canvas, int32_t grow) const {
    for (const auto& n : Nodes) n->Draw(canvas, grow);
}

TVectorGraphicsNode* TVectorGraphicsList::SelectedNode() const {
    if (SelectedIndex < 0 || SelectedIndex >= Count()) return nullptr;
    return Nodes[size_t(SelectedIndex)].get();
}

int TVectorGraphicsList::SelectedHandleAt(int32_t x, int32_t y) const {
    const TVectorGraphicsNode* node = SelectedNode();
    // With several nodes selected no handle is reported, so a handle drag can only start on a
    // single selection.
    if (node == nullptr || SelectedCount() != 1) return 0;
    return node->HandleAt(x, y, HandleHalfSize);
}
