#pragma once

// The shapes of a picture in drawing order, with the current node, selection, moving, deleting
// and drawing of them all. The list owns its nodes.

#include <memory>
#include <vector>

#include "VectorGraphicsNodeLibrary.h"

constexpr int32_t NoSelection = -1;

class TVectorGraphicsList {
public:
    int Count() const { return int(Nodes.size()); }
    TVectorGraphicsNode* Items(int index) const { return Nodes.at(size_t(index)).get(); }
    void Add(std::unique_ptr<TVectorGraphicsNode> node) { Nodes.push_back(std::move(node)); }
    void Clear();

    int SelectedCount() const;
    // True when p lies in a selected node.
    bool PointInSelected(const TPoint& p) const;
    // Every node's Selected := value; SelectedIndex := NoSelection.
    void SelectAll(bool value);
    // SelectedIndex := index; the node there (index ≥ 0) becomes selected.
    void SelectIndex(int32_t index);
    void MoveSelected(const TPoint& offset);
    // Removes the selected nodes; the last remaining node becomes the selected current one.
    void DeleteSelected();
    // Without shift, deselects all first; then selects the first unselected node holding (x, y).
    void SelectAt(bool shift, int32_t x, int32_t y);
    // Each node with its own pen (colour, style, width), hollow brush, copy mode.
    void DrawAll(QPainter& canvas) const;
    // The selected nodes with the canvas's pen and brush.
    void DrawSelected(QPainter& canvas) const;
    // Every node grown by grow pen widths, with the canvas's pen and brush.
    void DrawAllGrown(QPainter& canvas, int32_t grow) const;
    TVectorGraphicsNode* SelectedNode() const;
    // The handle of the single selected node under (x, y); 0 unless exactly one node is selected.
    int SelectedHandleAt(int32_t x, int32_t y) const;

    int32_t SelectedIndex = NoSelection;

private:
    std::vector<std::unique_ptr<TVectorGraphicsNode>> Nodes;
};
