#include "report/WrapText.h"

#include <QFontMetrics>

#include <algorithm>

namespace korva {

namespace {

QStringView TrimEnd(QStringView s) {
    while (!s.isEmpty() && s.back().isSpace()) {
        s.chop(1);
    }
    return s;
}

int Advance(const QFontMetrics& fm, QStringView text) {
    return fm.horizontalAdvance(text.toString());
}

// The length of the longest start of `word` that fits into `width`: all of it, or at least one
// character (a surrogate pair whole). The search steps out from `guess` in doubling steps and then
// halves the interval, so that it measures only pieces of about a line's length; a word of any length
// costs time in proportion to its length. The previous line of a long word is a good guess.
qsizetype FittingLength(QStringView word, const QFontMetrics& fm, int width, qsizetype guess) {
    const auto fits = [&](qsizetype n) {
        return n == 0 || Advance(fm, n == word.size() ? TrimEnd(word) : word.left(n)) <= width;
    };
    // A length that fits and one that does not, stepping out from the guess.
    qsizetype good = std::clamp<qsizetype>(guess, 1, word.size());
    qsizetype bad = good;
    if (fits(good)) {
        for (qsizetype step = 1; bad <= good; step *= 2) {
            if (good == word.size()) {
                return good;
            }
            const qsizetype n = std::min(good + step, word.size());
            (fits(n) ? good : bad) = n;
        }
    } else {
        for (qsizetype step = 1; good >= bad; step *= 2) {
            const qsizetype n = std::max<qsizetype>(bad - step, 0);
            (fits(n) ? good : bad) = n;
        }
    }
    while (bad - good > 1) {
        const qsizetype middle = good + (bad - good) / 2;
        (fits(middle) ? good : bad) = middle;
    }
    if (good == 0) {
        good = 1;
    }
    if (good < word.size() && word[good].isLowSurrogate() && word[good - 1].isHighSurrogate()) {
        good += good == 1 ? 1 : -1;
    }
    return good;
}

} // namespace

QStringList WrapText(const QString& text, const QFontMetrics& fm, int width) {
    QStringList lines;
    QString line;
    const auto endLine = [&] {
        const QStringView trimmed = TrimEnd(line);
        if (!trimmed.isEmpty()) {
            lines << trimmed.toString();
        }
        line.clear();
    };
    qsizetype guess = 16; // the length of the last line broken inside a word
    qsizetype start = 0;
    while (start < text.size()) {
        // The next token: up to and including a blank or hyphen, after which a line may end.
        qsizetype end = start;
        while (end < text.size() && text[end] != QLatin1Char(' ') && text[end] != QLatin1Char('-')) {
            ++end;
        }
        end = std::min(end + 1, text.size());
        QStringView token = QStringView(text).mid(start, end - start);
        start = end;

        // Blanks at the end of a line take no room. Otherwise the line stays shorter than the width,
        // so that measuring it again for each token costs little; a token of more characters than the
        // line has pixels is not measured whole.
        if (TrimEnd(token).isEmpty() ||
            (token.size() <= width && Advance(fm, TrimEnd(QString(line).append(token))) <= width)) {
            line += token;
            continue;
        }
        endLine();
        for (qsizetype n = FittingLength(token, fm, width, guess); n < token.size();
             n = FittingLength(token, fm, width, guess)) {
            lines << token.left(n).toString();
            token = token.mid(n);
            guess = n;
        }
        line = token.toString();
    }
    if (!TrimEnd(line).isEmpty() || lines.isEmpty()) {
        lines << TrimEnd(line).toString();
    }
    return lines;
}

} // namespace korva
