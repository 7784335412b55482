#pragma once

// What a technician reads on a window, checked against the language's catalog: every text the
// window paints (labels, buttons, headers, tabs, painted tables, lamps, chart legends) must be
// made of catalog texts of that language and data (device and site names, units, numbers).

#include <QDir>
#include <QFile>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>
#include <QWidget>
#include <algorithm>
#include <set>

namespace qrn::test {

// A paint device that keeps the texts drawn on it and nothing else.
class CTextRecorder : public QPaintDevice {
public:
    explicit CTextRecorder(QSize size) : m_size(size) {}
    ~CTextRecorder() override = default;

    QPaintEngine* paintEngine() const override { return &m_engine; }
    const QStringList& texts() const { return m_engine.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmWidthMM: return m_size.width() * 254 / 960;
        case PdmHeightMM: return m_size.height() * 254 / 960;
        case PdmNumColors: return 0x7fffffff;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class Engine : public QPaintEngine {
    public:
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
        void drawLines(const QLineF*, int) override {}
        void drawLines(const QLine*, int) override {}
        void drawRects(const QRectF*, int) override {}
        void drawRects(const QRect*, int) override {}
        void drawEllipse(const QRectF&) override {}
        void drawPoints(const QPointF*, int) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
        void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
        void drawTextItem(const QPointF&, const QTextItem& item) override { texts << item.text(); }
        Type type() const override { return QPaintEngine::User; }
        QStringList texts;
    };
    QSize m_size;
    mutable Engine m_engine;
};

// The texts of one language: its catalog (German: the program's own table) and Qt's words
// that the program's windows may show.
class CLanguageAudit {
public:
    // 0 German, 1 English, 2 Russian.
    explicit CLanguageAudit(int language)
    {
        const QString root = QStringLiteral(QRN_SOURCE_DIR);
        const QString file = language == 0   ? root + "/resources/texts/de.tsv"
                             : language == 1 ? root + "/lang/en.tsv"
                                             : root + "/lang/ru.tsv";
        QFile f(file);
        if (f.open(QIODevice::ReadOnly)) {
            QTextStream in(&f);
            in.setEncoding(QStringConverter::Utf8);
            while (!in.atEnd()) {
                const QString line = in.readLine();
                const qsizetype tab = line.indexOf('\t');
                if (line.startsWith('#') || tab < 0)
                    continue;
                QString text = line.mid(tab + 1);
                text.replace(QLatin1String("\\n"), QLatin1String("\n")).replace(QLatin1String("\\t"), QLatin1String("\t"));
                text.replace(QLatin1String("\\\\"), QLatin1String("\\"));
                // Placeholders split a text into the parts that are shown as written.
                static const QRegularExpression placeholder(QStringLiteral("\\n|%[sd%]|%\\d|<[A-Z_]+>"));
                for (const QString& part : text.split(placeholder))
                    if (part.trimmed().size() > 1)
                        m_texts.push_back(part.trimmed());
            }
        }
    }

    bool loaded() const { return !m_texts.empty(); }

    // The painted texts of a window and its visible children that are not made of catalog
    // texts and the given data texts.
    QStringList foreignTexts(QWidget& window, const QStringList& data) const
    {
        CTextRecorder recorder(window.size());
        window.render(&recorder);
        QStringList foreign;
        std::set<QString> seen;
        const std::vector<QRegularExpression> allowed = patternsFor(m_texts + data);
        for (const QString& text : recorder.texts()) {
            if (!seen.insert(text).second || isMadeOf(text, allowed))
                continue;
            foreign << text;
        }
        return foreign;
    }

private:
    // Whole words only, longest texts first, so that a short text does not hide part of a word.
    static std::vector<QRegularExpression> patternsFor(QStringList texts)
    {
        std::sort(texts.begin(), texts.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
        std::vector<QRegularExpression> patterns;
        for (const QString& text : texts)
            if (!text.isEmpty())
                patterns.emplace_back(QStringLiteral("(?<!\\w)") + QRegularExpression::escape(text) + QStringLiteral("(?!\\w)"),
                                      QRegularExpression::UseUnicodePropertiesOption);
        return patterns;
    }

    // `patterns`: catalog and data texts, longest first.
    bool isMadeOf(QString text, const std::vector<QRegularExpression>& patterns) const
    {
        static const QRegularExpression mnemonic(QStringLiteral("&(?=\\w)"));
        text.remove(mnemonic);
        // A text wrapped over lines is painted line by line: the start or the end of a text.
        const QString line = text.trimmed();
        for (const QString& known : m_texts) {
            if (line.size() < 2 || known.size() <= line.size())
                continue;
            // A line breaks between words or after a hyphen.
            if ((known.startsWith(line) && (!known[line.size()].isLetter() || !line.back().isLetter()))
                || (known.endsWith(line)
                    && (!known[known.size() - line.size() - 1].isLetter() || !line.front().isLetter())))
                return true;
        }
        for (const QRegularExpression& known : patterns)
            text.replace(known, QStringLiteral(" "));
        return std::none_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
    }

    QStringList m_texts;
};

} // namespace qrn::test
