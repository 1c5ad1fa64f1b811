/*
 * Feeds a table view from the queue's rows and keeps the view in step as rows come, go and change.
 * The model wraps each insertion and removal in Qt's begin and end calls and turns changed rows or
 * cells into dataChanged signals. The proxy on top of it asks the same queue for row order and
 * filtering, so both rules live in the queue and not in Qt code. Changes made through MutableQueue
 * are silent until RowChanged or CellChanged is called for them.
 */
#include "ui/main/visitorqueuemodel.h"

#include <algorithm>
#include <array>

#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include "app/applanguage.h"
#include "ui/common/headertitles.h"

namespace Kelmaride::Quorlex {

namespace {

// Width and height in pixels of a drawn state icon.
constexpr int kIconSize = 14;
// Outside the sort column, 64 changed rows still get one signal each, while 65 are told as one
// span.
constexpr std::size_t kCellsToldOneByOne = 64;

// In QueueColumn order, since the section number indexes this table. These are only the starting
// titles: the constructor copies them to headers_, which is what gets shown and translated.
constexpr const char16_t* kHeaders[kQueueColumnCount] = {
    u"状态",     u"访客ID",   u"姓名",     u"次数", u"IP地址",       u"地理位置", u"进入时刻",
    u"等待时间", u"最后消息", u"离开时刻", u"客服", u"最近访问页面", u"语种",
};

struct Hint
{
    // Passed to Language::UserText together with the built-in text.
    std::int32_t id;
    const char16_t* builtIn;
};

// By icon 0 to 9.
constexpr Hint kHints[] = {
    {50258, u"正在对该访客执行操作，请稍候..."},
    {50264, u"该访客正在浏览网页"},
    {50265, u"该访客正在请求对话，请及时处理"},
    {50266, u"该访客正在与您对话"},
    {50267, u"该访客正在与其他客服对话"},
    {50268, u"正在向您传送该对话，请及时处理"},
    {50269, u"该对话正在被监控"},
    {50270, u"该访客已下线"},
    {50271, u"正在将对话传送给其他客服"},
    {50272, u"正在等待该访客接受邀请"},
};

// The state images, drawn rather than shipped: a dot in the state's colour, the blink variants ringed.
QIcon StateIcon(int icon)
{
    // Indexed by icon number. The invalid colour at 10 stands for the number QueueIcon leaves out,
    // so that 11 to 13 keep their places.
    static const std::array<QColor, 14> kColours = {
        QColor(0x9E, 0x9E, 0x9E),
        QColor(0x4C, 0x8B, 0xF5),
        QColor(0xE5, 0x39, 0x35),
        QColor(0xFB, 0x8C, 0x00),
        QColor(0x43, 0xA0, 0x47),
        QColor(0x8E, 0x24, 0xAA),
        QColor(0x00, 0x89, 0x7B),
        QColor(0x61, 0x61, 0x61),
        QColor(0xF4, 0x51, 0x1E),
        QColor(0x03, 0x9B, 0xE5),
        QColor(),
        QColor(0xFF, 0xD6, 0x00),
        QColor(0xFF, 0xD6, 0x00),
        QColor(0xE5, 0x39, 0x35),
    };
    // Each icon is drawn on first use and kept for the rest of the run, because data() asks for
    // one whenever a state cell is painted.
    static std::array<QIcon, 14> cache;
    // The range check has to come first, as it guards the index into the colours. Icon 10 passes
    // it and is then turned away by its invalid colour.
    if (icon < 0 || icon >= static_cast<int>(cache.size()) || !kColours[static_cast<std::size_t>(icon)].isValid())
        return {};
    QIcon& cached = cache[static_cast<std::size_t>(icon)];
    if (cached.isNull()) {
        QPixmap pixmap(kIconSize, kIconSize);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(kColours[static_cast<std::size_t>(icon)]);
        // Icons 11 to 13 get the black ring, lower ones no outline.
        painter.setPen(icon >= kIconNewMessage ? QPen(Qt::black, 2) : QPen(Qt::NoPen));
        // The dot is 10 by 10 pixels with a margin of 2, which leaves room for the outer half of
        // the 2 pixel pen.
        painter.drawEllipse(2, 2, kIconSize - 4, kIconSize - 4);
        // Painting must be finished before the pixmap is copied into the icon.
        painter.end();
        cached = QIcon(pixmap);
    }
    return cached;
}

} // namespace

VisitorQueueModel::VisitorQueueModel(QObject* parent) : QAbstractTableModel(parent)
{
    for (const char16_t* header : kHeaders)
        headers_ << QString::fromStdU16String(header);
}

int VisitorQueueModel::AddRow(const std::string& id, Visitor* visitor)
{
    // Looked up before beginInsertRows, because once an insertion is announced a row must really
    // be added.
    if (queue_.FindRow(id) >= 0)
        return -1;
    // Append puts the row at the end, so its index is the present count: with 5 rows the new one
    // is row 5.
    const int row = queue_.RowCount();
    beginInsertRows({}, row, row);
    queue_.Append(id, visitor);
    endInsertRows();
    return row;
}

void VisitorQueueModel::RemoveRow(const std::string& id)
{
    const int row = queue_.FindRow(id);
    if (row < 0)
        return;
    // The row must still be there when the removal is announced, so the queue drops it only
    // afterwards.
    beginRemoveRows({}, row, row);
    queue_.Remove(id);
    endRemoveRows();
}

void VisitorQueueModel::RowChanged(int row)
{
    if (row >= 0 && row < queue_.RowCount())
        emit dataChanged(index(row, 0), index(row, kQueueColumnCount - 1));
}

void VisitorQueueModel::CellChanged(int row, int column)
{
    // Out-of-range cells are ignored. The column check also keeps the index into changed_ valid.
    if (row < 0 || row >= queue_.RowCount() || column < 0 || column >= kQueueColumnCount)
        return;
    if (!batching_) {
        emit dataChanged(index(row, column), index(row, column));
        return;
    }
    // The same row may be gathered more than once; EndCellBatch drops the repeats.
    changed_[static_cast<std::size_t>(column)].push_back(row);
}

void VisitorQueueModel::BeginCellBatch()
{
    // Rows left from a batch that was never closed are thrown away. Batches do not nest: a second
    // call empties what the first has gathered.
    batching_ = true;
    for (std::vector<int>& rows : changed_)
        rows.clear();
}

void VisitorQueueModel::EndCellBatch()
{
    // Rows 7, 3 and 3 become 3 and 7. In the sort column they go out as one span from 3 to 7,
    // elsewhere as two single cells.
    batching_ = false;
    for (int column = 0; column < kQueueColumnCount; ++column) {
        std::vector<int>& rows = changed_[static_cast<std::size_t>(column)];
        // Rows may have gone while the batch was open.
        std::erase_if(rows, [this](int row) { return row >= queue_.RowCount(); });
        // unique only removes neighbouring repeats, so the sort has to come first. It also puts
        // the ends of the span at front and back.
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        if (rows.empty())
            continue;
        // Past a screenful of rows the view repaints no more for one span than for each cell, and hears
        // of it once.
        if (column == queue_.SortColumn() || rows.size() > kCellsToldOneByOne)
            emit dataChanged(index(rows.front(), column), index(rows.back(), column));
        else
            for (const int row : rows)
                emit dataChanged(index(row, column), index(row, column));
        rows.clear();
    }
}

int VisitorQueueModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells in a table have no children.
    return parent.isValid() ? 0 : queue_.RowCount();
}

int VisitorQueueModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kQueueColumnCount;
}

QVariant VisitorQueueModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= queue_.RowCount())
        return {};
    const QueueRow& row = queue_.Row(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // The state column shows its icon alone, so it has no text.
        return index.column() == kQueueColState
                   ? QVariant()
                   : QString::fromStdU16String(row.cells[static_cast<std::size_t>(index.column())]);
    case Qt::DecorationRole:
        return index.column() == kQueueColState ? QVariant(StateIcon(row.icon)) : QVariant();
    case Qt::BackgroundRole:
        // The colour is packed as 0xRRGGBB, so 0xCAEEC5 gives red 202, green 238 and blue 197.
        return QColor::fromRgb(row.colour);
    case Qt::ToolTipRole:
        // Only the state and ID columns carry a hint, and both show the one for the row's icon.
        return index.column() <= kQueueColId ? CellHint(row.icon, index.column()) : QString();
    case kVisitorIdRole:
        return QString::fromStdString(row.id);
    default:
        return {};
    }
}

QVariant VisitorQueueModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // HeaderHint indexes headers_ without a check of its own and relies on this one.
    if (orientation != Qt::Horizontal || section < 0 || section >= kQueueColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return headers_[section];
    if (role == Qt::ToolTipRole)
        return HeaderHint(section);
    return {};
}

bool VisitorQueueModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    return Ui::SetHeaderTitle(*this, headers_, section, orientation, value, role);
}

QString VisitorQueueModel::CellHint(int icon, int column)
{
    // The hints stop at icon 9, so the blink variants 11 to 13 give an empty string.
    if (column > kQueueColId || icon < 0 || icon >= static_cast<int>(std::size(kHints)))
        return {};
    const Hint& hint = kHints[icon];
    return QString::fromStdU16String(Language::UserText(hint.id, hint.builtIn));
}

QString VisitorQueueModel::HeaderHint(int column) const
{
    if (column == kQueueColState)
        return QString::fromStdU16String(Language::UserText(50262, u"单击此处以按状态排序"));
    // Takes the title from headers_ and not from kHeaders, so the hint names the column as it is
    // currently titled.
    return QString::fromStdU16String(
        Language::AppLanguage::GetStringFormat(Language::UserText(50263, u"单击此处以按(0)排序"), headers_[column].toStdU16String()));
}

VisitorQueueProxy::VisitorQueueProxy(VisitorQueueModel* source, QObject* parent)
    : QSortFilterProxyModel(parent), source_(source)
{
    setSourceModel(source);
}

void VisitorQueueProxy::SetFilter(const std::string& condition)
{
    // The condition must be in place before invalidateFilter, which makes the proxy ask
    // filterAcceptsRow again.
    source_->MutableQueue().SetFilter(condition);
    invalidateFilter();
}

void VisitorQueueProxy::Hold(bool held)
{
    // Letting go needs the invalidate as well: it drops the order and filtering kept so far, so
    // that changes made during the hold count.
    setDynamicSortFilter(!held);
    if (!held)
        invalidate();
}

bool VisitorQueueProxy::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    return source_->Queue().Accepts(sourceRow);
}

bool VisitorQueueProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    // Compare gives the ascending order. For a descending sort Qt itself swaps the two sides, so
    // the direction must not be applied here too.
    return source_->Queue().Compare(left.row(), right.row(), left.column()) < 0;
}

} // namespace Kelmaride::Quorlex
