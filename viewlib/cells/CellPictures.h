#pragma once

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <utility>
#include <vector>

#include "viewlib/cells/f_FlowGridCell.h"

// What the pages that show function cells do alike: find a cell's picture by its name, paint it,
// and refresh the counters of the cells that count.
namespace shellview::home {

using TCellPictures = std::vector<std::pair<QString, QPixmap>>;

// A cell's picture: a coloured rounded square of 40 pixels with one white character.
QPixmap CellPicture(QColor colour, const QString& glyph);
// The title marker (a blue bar) and the warning mark (an orange disc with "!").
QPixmap TitleMark();
QPixmap WarnMark();

// The first picture whose name contains `key`; null for an empty key or when none does.
const QPixmap* FindCellImage(const TCellPictures& pictures, const QString& key);
// Draws `picture` centred in `rect`, which grows to the picture's size first; nothing without a
// picture or for an empty rectangle.
void DrawCellImage(QPainter& canvas, const QPixmap* picture, TRectI& rect);
// The count refresh, last cell first: cells gone, without a record or no longer refreshing leave
// the list; the others rebuild the captions of their counted lines. When the first characters
// changed, the person cell shows its description line exactly when every counter starts with
// "0", and its counter lines otherwise. True when a cell was repainted.
bool RefreshCellCounters(std::vector<QPointer<TFlowGridCell>>& cells);

}  // namespace shellview::home
