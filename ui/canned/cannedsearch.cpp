/*
 * Splits search text into keywords, tests entries against them and shortens entry text for tips.
 * Text goes through Normalise, then ParseKeywords, and the resulting list goes to Matches. Matches
 * lowers only the entry's side, so a keyword with capitals left in it would find nothing.
 */
#include "ui/canned/cannedsearch.h"

namespace Kelmaride::Quorlex::CannedSearch {

namespace {

constexpr char16_t kIdeographicSpace = u'\u3000';
constexpr char16_t kQuote = u'"';

bool IsSeparator(QChar c)
{
    return c.unicode() <= u' ' || c.unicode() == kIdeographicSpace;
}

} // namespace

QString Normalise(const QString& text)
{
    return text.toLower().trimmed();
}

QStringList ParseKeywords(const QString& normalised)
{
    QStringList keywords;
    const qsizetype length = normalised.size();
    qsizetype at = 0;
    while (at < length) {
        if (IsSeparator(normalised[at])) {
            ++at;
            continue;
        }
        qsizetype end = at;
        QString keyword;
        if (normalised[at] == kQuote) {
            end = normalised.indexOf(kQuote, at + 1);
            // An unclosed quote takes the rest of the text; the step past the quote then leaves
            // end at length + 1, which still ends the loop.
            if (end < 0)
                end = length;
            keyword = normalised.mid(at + 1, end - at - 1);
            ++end;
        } else {
            // A quote inside a word is an ordinary character: ab"c d" gives ab"c and d".
            while (end < length && !IsSeparator(normalised[end]))
                ++end;
            keyword = normalised.mid(at, end - at);
        }
        if (!keyword.isEmpty())
            keywords.append(keyword);
        at = end;
    }
    return keywords;
}

bool Matches(const QStringList& keywords, const std::string& title, const std::string& text)
{
    if (keywords.isEmpty())
        return true;
    const QString lowTitle = QString::fromStdString(title).toLower();
    const QString lowText = QString::fromStdString(text).toLower();
    for (const QString& keyword : keywords) {
        if (!lowTitle.contains(keyword) && !lowText.contains(keyword))
            return false;
    }
    return true;
}

QString TipText(const std::string& text)
{
    QString tip = QString::fromStdString(text);
    if (tip.isEmpty())
        return QStringLiteral("NULL");
    if (tip.size() <= kTipLength)
        return tip;
    qsizetype cut = kTipLength;
    // When the unit at index 349 opens a surrogate pair, the cut moves back to 349 and the whole
    // pair is left out.
    if (tip[cut - 1].isHighSurrogate())
        --cut;
    return tip.left(cut) + QStringLiteral("...");
}

} // namespace Kelmaride::Quorlex::CannedSearch
