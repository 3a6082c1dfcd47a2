/*
 * Renders a SessionRecord and its SessionDrift as an A4 PDF report and writes it to a file. Layout
 * and painting are separate: the layOut functions turn the identity, the value table, the drift
 * table and the journal into Blocks of fixed-height Strips, each carrying a paint closure, and
 * place() spreads them over the pages of a Sheet, repeating a table's header on every page it runs
 * onto. Only when every page is known does write() paint them and add a footer with the page
 * count. All positions are millimetres converted to dots at 300 per inch, and the PDF is built in
 * memory and handed to AtomicFile only after drawing succeeded.
 */
#include "app/session/SessionReport.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>
#include <QVector>

#include <cmath>
#include <functional>

#include "app/session/CalibrationDiff.h"
#include "data/LonCalibrationTypes.h"
#include "host/AtomicFile.h"

namespace {

// The page in millimetres from the paper's top left corner, as the print service lays out forms.
constexpr int kResolution = 300;
// 300 dots per inch over 25.4 mm per inch, about 11.81 dots per millimetre; the 15 mm margin is
// about 177 dots.
constexpr double kDotsPerMillimetre = kResolution / 25.4;
constexpr double kPageWidth = 210.0;
constexpr double kPageHeight = 297.0;
constexpr double kMargin = 15.0;
// The body ends 18 mm above the bottom edge, at 279 mm, clear of the footer rule at 282 mm and its
// baseline at 287 mm.
constexpr double kBodyBottom = kPageHeight - 18.0;
constexpr double kFooterRule = kPageHeight - 15.0;
constexpr double kFooterBaseline = kPageHeight - 10.0;
constexpr double kColumnGap = 3.0;
// Split in half: above a row's first line and below its last.
constexpr double kRowPadding = 0.8;
constexpr double kRuleSpace = 2.0;
constexpr double kSectionSpace = 5.0;
constexpr double kRuleWidth = 0.2;
constexpr int kBodyPoints = 9;
constexpr int kHeadingPoints = 10;
constexpr int kTitlePoints = 14;
// The fill of banded rows: changed values and drift at the action level.
constexpr int kBandGrey = 225;

// The journal column's time; any date is left to the identity block and the footer.
QString const kEntryTimeFormat = QStringLiteral("hh:mm:ss.zzz");

// Every layout position goes through here, so the painter works in device dots at kResolution.
double dots(double millimetres)
{
    return millimetres * kDotsPerMillimetre;
}

double contentLeft()
{
    return dots(kMargin);
}

double contentWidth()
{
    // 210 mm less two 15 mm margins: 180 mm, about 2126 dots.
    return dots(kPageWidth - 2 * kMargin);
}

double bodyTop()
{
    return dots(kMargin);
}

double bodyBottom()
{
    return dots(kBodyBottom);
}

enum class Align
{
    Left,
    Right
};

// A column of a row, in dots.
struct Column
{
    double x;
    double width;
    Align align;
};

// One line of the body; a strip is never split across pages.
struct Strip
{
    // place() advances by height; paint draws the strip with its top edge at the given position in
    // dots.
    double height;
    std::function<void(QPainter&, double top)> paint;
};

// Strips kept on one page whenever they fit on one.
using Block = QVector<Strip>;

struct Placed
{
    double top;
    Strip strip;
};

struct Sheet
{
    QVector<QVector<Placed>> pages;
    // The next free position on the last page, in dots.
    double y = 0;
    double bodyStart = 0; // below a repeated header
    Block repeatedHeader; // the table's header while the table runs
};

struct Style
{
    QPaintDevice* device;
    QFont body;
    QFont bold;
    QFont heading;
    QFont title;
    double lineHeight;
    // Added to a strip's top to get the text baseline.
    double ascent;
};

// One cell's text, already broken into the lines it takes.
struct Cell
{
    Column column;
    QStringList lines;
    QFont font;
};

QFont makeFont(int points, bool bold)
{
    QFont font(QStringLiteral("Sans Serif"), points);
    font.setStyleHint(QFont::SansSerif);
    font.setBold(bold);
    // Unshaped, so "ff" stays two letters and a PDF reader finds "Offset".
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

double textWidth(QFont const& font, QPaintDevice* device, QString const& text)
{
    return QFontMetricsF(font, device).horizontalAdvance(text);
}

// Breaks the text into lines that fit the width: at spaces where it can,
// inside a word that is wider than the column. Line breaks in the text stay.
QStringList wrapped(QString const& text, QFont const& font, QPaintDevice* device, double width)
{
    QString flat = text;
    // A newline becomes a line separator so QTextLayout breaks there; other control characters
    // become spaces so they draw nothing odd.
    for (QChar& c : flat) {
        if (c == QLatin1Char('\n'))
            c = QChar::LineSeparator;
        else if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    }
    QTextLayout layout(flat, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Every line gets the full column width; the layout picks the break that fits.
        line.setLineWidth(width);
        QString piece = flat.mid(line.textStart(), line.textLength());
        // The separator that forced the break and any trailing spaces are not drawn.
        piece.remove(QChar::LineSeparator);
        while (!piece.isEmpty() && piece.back().isSpace())
            piece.chop(1);
        lines.append(piece);
    }
    layout.endLayout();
    // Empty text still yields one empty line, so its row keeps a height.
    if (lines.isEmpty())
        lines.append(QString());
    return lines;
}

Cell cell(Style const& style, Column const& column, QString const& text, QFont const& font)
{
    return {column, wrapped(text, font, style.device, column.width), font};
}

Cell plainCell(Style const& style, Column const& column, QString const& text)
{
    return cell(style, column, text, style.body);
}

// A row of cells side by side, one strip per line, so a row taller than a
// page still breaks cleanly.
Block row(Style const& style, QVector<Cell> const& cells, bool band)
{
    int lineCount = 0;
    for (Cell const& c : cells)
        lineCount = qMax(lineCount, static_cast<int>(c.lines.size()));
    double const padding = dots(kRowPadding) / 2;
    Block block;
    for (int i = 0; i < lineCount; ++i) {
        // A one-line row gets both halves of the padding: lineHeight plus 0.8 mm. A three-line row
        // gets 0.4 mm above its first line and 0.4 mm below its last.
        double const height = style.lineHeight + (i == 0 ? padding : 0) + (i == lineCount - 1 ? padding : 0);
        double const offset = i == 0 ? padding : 0;
        QVector<Cell> line;
        for (Cell const& c : cells) {
            // Cells with fewer lines, or an empty line here, draw nothing in this strip.
            if (i < c.lines.size() && !c.lines.at(i).isEmpty())
                line.append({c.column, {c.lines.at(i)}, c.font});
        }
        double const ascent = style.ascent;
        // Everything is captured by value, because strips are painted after this function and the
        // cells have gone.
        block.append({height, [line, band, height, offset, ascent](QPainter& painter, double top) {
                          if (band)
                              painter.fillRect(QRectF(contentLeft(), top, contentWidth(), height),
                                  QColor(kBandGrey, kBandGrey, kBandGrey));
                          for (Cell const& c : line) {
                              painter.setFont(c.font);
                              QString const& text = c.lines.constFirst();
                              double x = c.column.x;
                              // A right-aligned text starts its own width short of the column's
                              // right edge.
                              if (c.column.align == Align::Right)
                                  x += c.column.width - textWidth(c.font, painter.device(), text);
                              painter.drawText(QPointF(x, top + offset + ascent), text);
                          }
                      }});
    }
    return block;
}

Block textBlock(Style const& style, QString const& text, QFont const& font)
{
    QFontMetricsF const metrics(font, style.device);
    Block block;
    for (QString const& line : wrapped(text, font, style.device, contentWidth())) {
        double const ascent = metrics.ascent();
        // Each line advances by the font's own line spacing, so headings and the title take more
        // room than body text.
        block.append({metrics.lineSpacing(), [line, font, ascent](QPainter& painter, double top) {
                          painter.setFont(font);
                          painter.drawText(QPointF(contentLeft(), top + ascent), line);
                      }});
    }
    return block;
}

Strip rule()
{
    return {dots(kRuleSpace), [](QPainter& painter, double top) {
                // The rule is drawn through the middle of its 2 mm strip, 0.2 mm thick.
                double const y = top + dots(kRuleSpace) / 2;
                painter.setPen(QPen(Qt::black, dots(kRuleWidth)));
                painter.drawLine(QPointF(contentLeft(), y), QPointF(contentLeft() + contentWidth(), y));
            }};
}

Strip space(double millimetres)
{
    // Only takes height; used to set sections apart.
    return {dots(millimetres), [](QPainter&, double) {}};
}

double heightOf(Block const& block)
{
    double height = 0;
    for (Strip const& strip : block)
        height += strip.height;
    return height;
}

void newPage(Sheet& sheet)
{
    sheet.pages.append(QVector<Placed>());
    sheet.y = bodyTop();
    // A running table's header is placed first on each new page, and the body starts below it.
    for (Strip const& strip : sheet.repeatedHeader) {
        sheet.pages.last().append({sheet.y, strip});
        sheet.y += strip.height;
    }
    sheet.bodyStart = sheet.y;
}

// Starts a new page unless the height still fits on this one (or the page is empty).
void need(Sheet& sheet, double height)
{
    // A page that holds nothing below its header is never left, so a strip taller than the body is
    // placed on it rather than starting page after page.
    if (sheet.y + height > bodyBottom() && sheet.y > sheet.bodyStart)
        newPage(sheet);
}

void place(Sheet& sheet, Block const& block)
{
    // A block that fits on a page below the repeated header moves whole to a new page when it does
    // not fit here; a larger block flows strip by strip across pages.
    if (heightOf(block) <= bodyBottom() - bodyTop() - heightOf(sheet.repeatedHeader))
        need(sheet, heightOf(block));
    for (Strip const& strip : block) {
        need(sheet, strip.height);
        sheet.pages.last().append({sheet.y, strip});
        sheet.y += strip.height;
    }
}

QString orNone(QString const& text, QString const& none)
{
    // Blank or whitespace-only values show the given placeholder.
    return text.trimmed().isEmpty() ? none : text;
}

struct Comparison
{
    QString difference;
    bool changed;
};

// Works out the signed difference, found to left, and whether the value changed. For example found
// "3" and left "7" give "+4", changed; found "-2" and left "-2" give "0", unchanged.
Comparison compare(SessionRecord const& session, int parameter)
{
    auto const found = session.asFound.constFind(parameter);
    auto const left = session.asLeft.constFind(parameter);
    // A value not read at one end has no difference, and is no change.
    if (found == session.asFound.cend() || left == session.asLeft.cend())
        return {QStringLiteral("-"), false};
    bool foundIsNumber = false;
    bool leftIsNumber = false;
    qlonglong const before = found.value().trimmed().toLongLong(&foundIsNumber);
    qlonglong const after = left.value().trimmed().toLongLong(&leftIsNumber);
    qlonglong difference = 0;
    // Non-numeric values, or a difference that overflows, show "-", and count as changed when
    // their texts differ.
    if (!foundIsNumber || !leftIsNumber || __builtin_sub_overflow(after, before, &difference))
        return {QStringLiteral("-"), found.value() != left.value()};
    // Only positive differences get a sign added; negatives carry their own minus.
    QString const sign = difference > 0 ? QStringLiteral("+") : QString();
    return {sign + QString::number(difference), difference != 0};
}

void layOutIdentity(Sheet& sheet, Style const& style, SessionRecord const& session)
{
    place(sheet, textBlock(style, SessionReport::tr("Calibration session report"), style.title));
    place(sheet, {rule()});
    struct Field
    {
        QString label;
        QString value;
    };
    QString const started = session.started.isValid() ? SessionRecord::shownTime(session.started) : QStringLiteral("-");
    QString const ended
        = session.ended.isValid() ? SessionRecord::shownTime(session.ended) : SessionReport::tr("still open");
    QVector<Field> const fields = {
        {SessionReport::tr("Profile"), orNone(session.identity.profile, QStringLiteral("-"))},
        {SessionReport::tr("Description"), orNone(session.identity.description, QStringLiteral("-"))},
        {SessionReport::tr("Hardware version"), orNone(session.identity.hardwareVersion, QStringLiteral("-"))},
        {SessionReport::tr("Serial number"), orNone(session.identity.serialNumber, SessionReport::tr("none"))},
        {SessionReport::tr("User"), orNone(session.user, QStringLiteral("-"))},
        {SessionReport::tr("Started"), started},
        {SessionReport::tr("Ended"), ended},
        {SessionReport::tr("Journal file"), orNone(session.journalFile, QStringLiteral("-"))},
    };
    double labelWidth = 0;
    // The label column is as wide as the widest bold label, so every value starts at the same x.
    for (Field const& field : fields)
        labelWidth = qMax(labelWidth, textWidth(style.bold, style.device, field.label));
    Column const label{contentLeft(), labelWidth, Align::Left};
    double const valueX = label.x + labelWidth + dots(kColumnGap);
    Column const value{valueX, contentLeft() + contentWidth() - valueX, Align::Left};
    for (Field const& field : fields)
        place(sheet,
            row(style, {cell(style, label, field.label, style.bold), plainCell(style, value, field.value)}, false));
}

void layOutValues(Sheet& sheet, Style const& style, SessionRecord const& session)
{
    // One row per parameter in either map, so a value read at only one end still gets a row.
    QList<int> const keys = CalibrationDiff::allKeys(session.asFound, session.asLeft);

    QString const foundTitle = SessionReport::tr("As found");
    QString const leftTitle = SessionReport::tr("As left");
    QString const differenceTitle = SessionReport::tr("Difference");
    QString const markTitle = SessionReport::tr("Changed");
    QString const refusedMark = SessionReport::tr("refused");
    // Key takes what the fixed columns leave; each fixed column is at least as
    // wide as its title in the language the report is in, so no title breaks.
    auto atLeast = [&style](double millimetres, QStringList const& bold, QStringList const& body) {
        double width = dots(millimetres);
        for (QString const& text : bold)
            width = qMax(width, textWidth(style.bold, style.device, text));
        for (QString const& text : body)
            width = qMax(width, textWidth(style.body, style.device, text));
        return std::ceil(width);
    };
    double const value = atLeast(28, {foundTitle, leftTitle, differenceTitle}, {});
    // The mark column fits the translated "refused", its widest entry.
    double const mark = atLeast(16, {markTitle}, {refusedMark});
    double const gap = dots(kColumnGap);
    double const right = contentLeft() + contentWidth();
    // Columns are laid out from the right edge leftwards: mark, difference, as left, as found,
    // each one gap apart; the key takes what remains.
    Column const markColumn{right - mark, mark, Align::Left};
    Column const differenceColumn{markColumn.x - gap - value, value, Align::Right};
    Column const leftColumn{differenceColumn.x - gap - value, value, Align::Right};
    Column const foundColumn{leftColumn.x - gap - value, value, Align::Right};
    Column const keyColumn{contentLeft(), foundColumn.x - gap - contentLeft(), Align::Left};

    Block heading = {space(kSectionSpace)};
    heading += textBlock(style, SessionReport::tr("Values"), style.heading);
    Block header = row(style,
        {cell(style, keyColumn, SessionReport::tr("Key"), style.bold), cell(style, foundColumn, foundTitle, style.bold),
            cell(style, leftColumn, leftTitle, style.bold), cell(style, differenceColumn, differenceTitle, style.bold),
            cell(style, markColumn, markTitle, style.bold)},
        false);
    header.append(rule());
    // The heading, the header and a first row go together.
    need(sheet, heightOf(heading) + heightOf(header) + style.lineHeight + dots(kRowPadding));
    place(sheet, heading);
    place(sheet, header);
    // Set after the header is placed, so it repeats only on pages the table runs onto.
    sheet.repeatedHeader = header;

    auto shown = [](QMap<int, QString> const& values, int parameter) {
        // A parameter missing at one end shows "not read" there.
        return values.value(parameter, SessionReport::tr("not read"));
    };
    for (int const parameter : keys) {
        Comparison const comparison = compare(session, parameter);
        // A refused write is named where the value stands: the node kept it.
        QString const mark = session.refused.contains(parameter) ? refusedMark
            : comparison.changed                                 ? QStringLiteral("*")
                                                                 : QString();
        // Changed rows are banded grey across the full width.
        place(sheet,
            row(style,
                {plainCell(style, keyColumn, SessionRecord::keyLabel(parameter)),
                    plainCell(style, foundColumn, shown(session.asFound, parameter)),
                    plainCell(style, leftColumn, shown(session.asLeft, parameter)),
                    plainCell(style, differenceColumn, comparison.difference), plainCell(style, markColumn, mark)},
                comparison.changed));
    }
    // Cleared so the sections that follow do not repeat this header.
    sheet.repeatedHeader.clear();
    if (keys.isEmpty())
        place(sheet, textBlock(style, SessionReport::tr("No values"), style.body));
    place(sheet, {rule()});
    // %n picks the plural from the number of rows and %1 is the count changedKeys() gives: for
    // example "2 of 5 values changed".
    place(sheet,
        textBlock(style,
            SessionReport::tr("%1 of %n values changed", nullptr, keys.size())
                .arg(QString::number(session.changedKeys().size())),
            style.body));
    QStringList refused;
    // Refused parameters are listed in table order, after the table.
    for (int const parameter : keys) {
        if (session.refused.contains(parameter))
            refused << SessionRecord::keyLabel(parameter);
    }
    if (!refused.isEmpty())
        place(sheet,
            textBlock(style,
                SessionReport::tr("Refused by the node, which kept its value: %1")
                    .arg(refused.join(QStringLiteral(", "))),
                style.body));
    for (auto const& [label, missing] :
        {std::pair{SessionReport::tr("Not read at the start: %1"), session.notReadAtStart},
            std::pair{SessionReport::tr("Not read at the end: %1"), session.notReadAtEnd}}) {
        // Each list of unread variables is printed only when it has entries, joined with
        // semicolons.
        if (!missing.isEmpty())
            place(sheet, textBlock(style, label.arg(missing.join(QStringLiteral("; "))), style.body));
    }
}

// The keys whose step since the last calibration passes a band, or one line
// saying why none is listed.
void layOutDrift(Sheet& sheet, Style const& style, SessionDrift const& drift)
{
    // With no history to ask, the report has no drift section at all.
    if (drift.outcome() == SessionDrift::Outcome::NotJudged)
        return;
    Block heading = {space(kSectionSpace)};
    heading += textBlock(style, SessionReport::tr("Drift since the last calibration"), style.heading);
    // The heading stays with room for its first lines.
    need(sheet, heightOf(heading) + 3 * style.lineHeight);
    place(sheet, heading);
    if (drift.steps().isEmpty()) {
        // With no steps to list, one line gives the reason; a judged instrument also names the
        // date of its last calibration.
        QString line = drift.summary();
        if (drift.outcome() == SessionDrift::Outcome::Judged && drift.lastCalibration().isValid())
            line = SessionReport::tr("%1 (last calibration %2)")
                       .arg(line, SessionRecord::shownTime(drift.lastCalibration()));
        place(sheet, textBlock(style, line, style.body));
        return;
    }

    QString const dateTitle = SessionReport::tr("Last calibration");
    QString const lastTitle = SessionReport::tr("Then");
    QString const nowTitle = SessionReport::tr("Now");
    QString const stepTitle = SessionReport::tr("Step");
    QString const levelTitle = SessionReport::tr("Limit");
    // Like atLeast in the value table: a millimetre minimum, widened to its title and every text
    // given, rounded up.
    auto width = [&style](QString const& title, QStringList const& texts, double millimetres) {
        double w = qMax(dots(millimetres), textWidth(style.bold, style.device, title));
        for (QString const& text : texts)
            w = qMax(w, textWidth(style.body, style.device, text));
        return std::ceil(w);
    };
    QStringList dates;
    for (SessionDrift::Step const& step : drift.steps())
        dates << SessionRecord::shownTime(step.lastCalibration);
    double const gap = dots(kColumnGap);
    double const right = contentLeft() + contentWidth();
    // The then, now and step columns share one width.
    double const value = width(lastTitle, {nowTitle, stepTitle}, 20);
    double const levelWidth = width(levelTitle,
        {DriftLimits::levelText(DriftLimits::Level::Warning), DriftLimits::levelText(DriftLimits::Level::Action)}, 14);
    Column const level{right - levelWidth, levelWidth, Align::Left};
    Column const stepColumn{level.x - gap - value, value, Align::Right};
    Column const nowColumn{stepColumn.x - gap - value, value, Align::Right};
    Column const lastColumn{nowColumn.x - gap - value, value, Align::Right};
    // The date column is as wide as the longest date in the table.
    double const dateWidth = width(dateTitle, dates, 30);
    Column const dateColumn{lastColumn.x - gap - dateWidth, dateWidth, Align::Left};
    Column const keyColumn{contentLeft(), dateColumn.x - gap - contentLeft(), Align::Left};

    Block header = row(style,
        {cell(style, keyColumn, SessionReport::tr("Key"), style.bold), cell(style, dateColumn, dateTitle, style.bold),
            cell(style, lastColumn, lastTitle, style.bold), cell(style, nowColumn, nowTitle, style.bold),
            cell(style, stepColumn, stepTitle, style.bold), cell(style, level, levelTitle, style.bold)},
        false);
    header.append(rule());
    place(sheet, header);
    sheet.repeatedHeader = header;
    for (SessionDrift::Step const& step : drift.steps()) {
        QString const sign = step.step > 0 ? QStringLiteral("+") : QString();
        // The key goes back from export key to parameter so it is labelled as in the value table;
        // only action-level steps are banded.
        place(sheet,
            row(style,
                {plainCell(style, keyColumn,
                     SessionRecord::keyLabel(LonCalibrationTypes::calibrationParameterForKey(step.key))),
                    plainCell(style, dateColumn, SessionRecord::shownTime(step.lastCalibration)),
                    plainCell(style, lastColumn, QString::number(step.last)),
                    plainCell(style, nowColumn, QString::number(step.now)),
                    plainCell(style, stepColumn, sign + QString::number(step.step)),
                    plainCell(style, level, DriftLimits::levelText(step.level))},
                step.level == DriftLimits::Level::Action));
    }
    sheet.repeatedHeader.clear();
    place(sheet, {rule()});
}

void layOutJournal(Sheet& sheet, Style const& style, SessionRecord const& session)
{
    Block heading = {space(kSectionSpace)};
    heading += textBlock(style, SessionReport::tr("Journal"), style.heading);
    heading.append(rule());
    // The heading is kept with at least one entry line.
    need(sheet, heightOf(heading) + style.lineHeight);
    place(sheet, heading);
    if (session.journal.isEmpty()) {
        place(sheet, textBlock(style, SessionReport::tr("No entries"), style.body));
        return;
    }

    // Kinds are short words; a longer one wraps inside its column.
    double kindWidth = 0;
    for (SessionRecord::Entry const& entry : session.journal)
        kindWidth = qMax(kindWidth, textWidth(style.body, style.device, SessionRecord::kindText(entry.kind)));
    // Capped at 30 mm; a longer kind wraps inside its column.
    kindWidth = qMin(kindWidth, dots(30));
    double const gap = dots(kColumnGap);
    // Sized to a sample time in the same format, so every entry's time fits on one line.
    Column const time{contentLeft(), textWidth(style.body, style.device, QStringLiteral("00:00:00.000")), Align::Left};
    Column const kind{time.x + time.width + gap, kindWidth, Align::Left};
    double const textX = kind.x + kind.width + gap;
    Column const text{textX, contentLeft() + contentWidth() - textX, Align::Left};
    for (SessionRecord::Entry const& entry : session.journal) {
        QString const when = entry.time.isValid() ? entry.time.toString(kEntryTimeFormat) : QStringLiteral("-");
        place(sheet,
            row(style,
                {plainCell(style, time, when), plainCell(style, kind, SessionRecord::kindText(entry.kind)),
                    plainCell(style, text, entry.text)},
                false));
    }
}

void paintFooter(QPainter& painter, Style const& style, SessionRecord const& session, int page, int pages)
{
    // Drawn at fixed positions below the body, outside the Sheet layout, on each page.
    painter.setPen(QPen(Qt::black, dots(kRuleWidth)));
    painter.drawLine(
        QPointF(contentLeft(), dots(kFooterRule)), QPointF(contentLeft() + contentWidth(), dots(kFooterRule)));
    painter.setFont(style.body);
    // A loose page still says which session it belongs to.
    QString const which = SessionReport::tr("Calibration session %1")
                              .arg(session.started.isValid() ? SessionRecord::shownTime(session.started) : QString());
    // Trimmed so a session with no valid start leaves no trailing space.
    painter.drawText(QPointF(contentLeft(), dots(kFooterBaseline)), which.trimmed());
    QString const number = SessionReport::tr("Page %1 of %2").arg(QString::number(page), QString::number(pages));
    // The page number is right-aligned at the content's right edge.
    double const x = contentLeft() + contentWidth() - textWidth(style.body, painter.device(), number);
    painter.drawText(QPointF(x, dots(kFooterBaseline)), number);
}

} // namespace

bool SessionReport::write(SessionRecord const& session, QString const& path, QString* error, SessionDrift const& drift)
{
    // Sets *error when a pointer is given and returns false, for each early exit.
    auto fail = [error](QString const& cause) {
        if (error != nullptr)
            *error = cause;
        return false;
    };
    // Refused before drawing: a target that can never be written costs no PDF.
    QString const refusal = AtomicFile::checkTarget(path);
    if (!refusal.isEmpty())
        return fail(refusal);

    // The PDF is drawn into memory, so a failed drawing leaves the target file untouched.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer and painter live in this scope, which ends before the buffer is closed and
        // its bytes written.
        QPdfWriter writer(&buffer);
        writer.setResolution(kResolution);
        writer.setTitle(tr("Calibration session report"));
        writer.setCreator(QStringLiteral("loncal-workbench"));
        // Zero margins put the page origin at the paper's corner, matching the millimetre
        // constants.
        writer.setPageLayout(QPageLayout(
            QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        QPainter painter;
        if (!painter.begin(&writer))
            return fail(tr("cannot write %1: the PDF could not be drawn").arg(path));

        // Line height and ascent start at zero and are measured on the writer, so text metrics
        // match the PDF's resolution.
        Style style{&writer, makeFont(kBodyPoints, false), makeFont(kBodyPoints, true), makeFont(kHeadingPoints, true),
            makeFont(kTitlePoints, true), 0, 0};
        QFontMetricsF const metrics(style.body, &writer);
        style.lineHeight = metrics.lineSpacing();
        style.ascent = metrics.ascent();

        // Laid out first, painted after: the footer needs the number of pages.
        Sheet sheet;
        // The Sheet starts with its first page before any layout.
        newPage(sheet);
        layOutIdentity(sheet, style, session);
        layOutValues(sheet, style, session);
        layOutDrift(sheet, style, drift);
        layOutJournal(sheet, style, session);

        int const pages = sheet.pages.size();
        for (int page = 0; page < pages; ++page) {
            // The writer starts on its first page, so only the pages after it need a new one.
            if (page > 0)
                writer.newPage();
            for (Placed const& placed : sheet.pages.at(page)) {
                // Reset before each strip, since rules leave a wider pen behind.
                painter.setPen(Qt::black);
                placed.strip.paint(painter, placed.top);
            }
            paintFooter(painter, style, session, page + 1, pages);
        }
        // A drawing that fails to finish is reported and no file is written.
        if (!painter.end())
            return fail(tr("cannot write %1: the PDF could not be drawn").arg(path));
    }
    buffer.close();
    // The finished bytes go to AtomicFile, which reports its own failure through error.
    return AtomicFile::write(path, bytes, error);
}
