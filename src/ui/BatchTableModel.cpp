// Rows, columns, texts and colours of the batch preview.
#include "ui/BatchTableModel.h"

#include "address/AddressReasonText.h"

#include <algorithm>

namespace telmaro {

BatchTableModel::BatchTableModel(const BatchTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table) {}

void BatchTableModel::setFields(std::vector<BatchField> fields) {
  beginResetModel();
  fields_ = std::move(fields);
  endResetModel();
}

void BatchTableModel::setNeedsLookOnly(bool only) {
  beginResetModel();
  needsLookOnly_ = only;
  filter();
  endResetModel();
}

void BatchTableModel::setReasonFilter(std::optional<AddressReason> reason) {
  beginResetModel();
  reason_ = reason;
  filter();
  endResetModel();
}

void BatchTableModel::reload() {
  beginResetModel();
  filter();
  endResetModel();
}

bool BatchTableModel::needsLook(const BatchRow& row) {
  if (row.kind == BatchRowKind::Faulty) return true;
  if (row.kind != BatchRowKind::Converted || row.verdict == BatchVerdict::Chosen) return false;
  // A row read by a former name or a retired code has an address of the past, its code decided
  // or not: the list wants it brought up to date.
  return row.verdict == BatchVerdict::Several || row.verdict == BatchVerdict::NotFound ||
         row.verdict == BatchVerdict::Unsure || row.reasons.has(AddressReason::OldName) ||
         row.reasons.has(AddressReason::RetiredCode);
}

bool BatchTableModel::wanted(const BatchRow& row) const {
  if (needsLookOnly_ && !needsLook(row)) return false;
  return !reason_ || (row.kind == BatchRowKind::Converted && row.verdict != BatchVerdict::Chosen && row.reasons.has(*reason_));
}

void BatchTableModel::filter() {
  shown_.clear();
  if (!filtered()) return;
  for (int r = 0; r < table_.rowCount(); ++r)
    if (wanted(table_.row(r))) shown_.push_back(r);
}

void BatchTableModel::tableRowsChanged(int first, int last) {
  if (!filtered()) {
    emit dataChanged(index(first, 0), index(last, columnCount() - 1));
    return;
  }
  // Rows the filter no longer wants leave the list; rows it now wants join it.
  for (int r = first; r <= last; ++r) {
    const auto at = std::lower_bound(shown_.begin(), shown_.end(), r);
    const bool listed = at != shown_.end() && *at == r;
    const int v = int(at - shown_.begin());
    const bool want = wanted(table_.row(r));
    if (listed && !want) {
      beginRemoveRows(QModelIndex(), v, v);
      shown_.erase(at);
      endRemoveRows();
    } else if (!listed && want) {
      beginInsertRows(QModelIndex(), v, v);
      shown_.insert(at, r);
      endInsertRows();
    } else if (listed) {
      emit dataChanged(index(v, 0), index(v, columnCount() - 1));
    }
  }
}

int BatchTableModel::tableRow(int viewRow) const {
  if (viewRow < 0 || viewRow >= rowCount()) return -1;
  return filtered() ? shown_[std::size_t(viewRow)] : viewRow;
}

int BatchTableModel::cellColumns() const { return table_.input() ? table_.input()->listCells : 0; }

QString BatchTableModel::columnLetters(int column) {
  QString letters;
  for (int n = column + 1; n > 0; n = (n - 1) / 26) letters.prepend(QChar(u'A' + (n - 1) % 26));
  return letters;
}

QString BatchTableModel::statusText(const BatchRow& row) {
  switch (row.kind) {
    case BatchRowKind::Pending:
      return QStringLiteral("未変換");
    case BatchRowKind::Header:
      return QStringLiteral("見出し");
    case BatchRowKind::Blank:
      return QStringLiteral("空行");
    case BatchRowKind::Faulty:
      return QStringLiteral("エラー");
    case BatchRowKind::Converted:
      break;
  }
  switch (row.verdict) {
    case BatchVerdict::Decided:
      // A business office decided by the name beside its address says so.
      return row.reasons.has(AddressReason::NameMatched) ? QStringLiteral("決定（名称）") : QStringLiteral("決定");
    case BatchVerdict::Chosen:
      return QStringLiteral("選択");
    case BatchVerdict::Several:
      return QStringLiteral("候補 %1").arg(row.candidates);
    case BatchVerdict::NotFound:
      return QStringLiteral("該当なし");
    case BatchVerdict::Unsure:
      return QStringLiteral("要確認");
  }
  return QString();
}

QColor BatchTableModel::background(const BatchRow& row) {
  switch (row.kind) {
    case BatchRowKind::Pending:
    case BatchRowKind::Blank:
      return QColor(0xFF, 0xFF, 0xFF);
    case BatchRowKind::Header:
      return QColor(0xE0, 0xE0, 0xE0);
    case BatchRowKind::Faulty:
      return QColor(0xFF, 0xB0, 0xB0);
    case BatchRowKind::Converted:
      break;
  }
  switch (row.verdict) {
    case BatchVerdict::Decided:
      return QColor(0xD8, 0xF8, 0xD8);
    case BatchVerdict::Chosen:
      return QColor(0xC8, 0xE8, 0xFF);
    case BatchVerdict::Several:
      return QColor(0xFF, 0xF0, 0xA0);
    case BatchVerdict::NotFound:
      return QColor(0xFF, 0xD8, 0xD8);
    case BatchVerdict::Unsure:
      return QColor(0xFF, 0xE0, 0xB8);
  }
  return QColor();
}

int BatchTableModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return filtered() ? int(shown_.size()) : table_.rowCount();
}

int BatchTableModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return kFirstCellColumn + cellColumns() + int(fields_.size());
}

QVariant BatchTableModel::data(const QModelIndex& index, int role) const {
  const int r = tableRow(index.row());
  if (r < 0 || !table_.input()) return QVariant();
  const BatchRow& row = table_.row(r);
  const int c = index.column();
  switch (role) {
    case Qt::DisplayRole: {
      if (c == kRowColumn) return QString::number(r + 1);
      if (c == kStatusColumn) return statusText(row);
      const int cell = c - kFirstCellColumn;
      if (cell < cellColumns()) {
        // A line break inside a cell shows as a mark, so that each row stays one line.
        QString text = table_.input()->cell(r, cell);
        return text.replace(QStringLiteral("\r\n"), QStringLiteral("↵")).replace(u'\n', u'↵').replace(u'\r', u'↵');
      }
      return table_.fieldText(r, fields_[std::size_t(cell - cellColumns())]);
    }
    case Qt::BackgroundRole:
      return background(row);
    case Qt::ForegroundRole:
      return QColor(0, 0, 0);
    case Qt::TextAlignmentRole:
      return c == kRowColumn ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case Qt::ToolTipRole:
      if (row.kind == BatchRowKind::Faulty) return table_.input()->faultText(r);
      if (row.kind == BatchRowKind::Converted) {
        // Why the row is as it is, then what a double-click does.
        QString tip = addressReasonsText(row.reasons);
        if (row.candidates > 0) {
          if (!tip.isEmpty()) tip += u'\n';
          tip += QStringLiteral("候補 %1 件。ダブルクリックで候補を選べます。").arg(row.candidates);
        }
        return tip.isEmpty() ? QVariant() : QVariant(tip);
      }
      return QVariant();
    default:
      return QVariant();
  }
}

QVariant BatchTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
  if (section == kRowColumn) return QStringLiteral("行");
  if (section == kStatusColumn) return QStringLiteral("結果");
  const int cell = section - kFirstCellColumn;
  if (cell < cellColumns()) {
    QString name = columnLetters(cell);
    if (table_.header() && table_.rowCount() > 0) name += u' ' + table_.input()->cell(0, cell);
    return name;
  }
  if (cell - cellColumns() < int(fields_.size())) return batchFieldHeader(fields_[std::size_t(cell - cellColumns())]);
  return QVariant();
}

}  // namespace telmaro
