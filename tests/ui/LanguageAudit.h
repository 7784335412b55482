#pragma once

// What a technician reads on a window, checked against the language's catalog: every text the
// window paints (labels, buttons, headers, tabs, painted tables, lamps, chart legends) must be
// made of catalog texts of that language and data (device and site names, units, numbers).

#include "core/base/CTextCatalog.h"
#include "core/base/Texts.h"
#include "ui/controls/CQtTranslation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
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
        // A text drawn in pieces (an underlined mnemonic letter, a change of format) is one text.
        void drawTextItem(const QPointF& at, const QTextItem& item) override
        {
            if (!texts.isEmpty() && qAbs(at.y() - m_end.y()) < 0.5 && qAbs(at.x() - m_end.x()) < 1.0)
                texts.back() += item.text();
            else
                texts << item.text();
            m_end = at + QPointF(item.width(), 0);
        }
        Type type() const override { return QPaintEngine::User; }
        QStringList texts;

    private:
        QPointF m_end;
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
                const QString text = unescaped(line.mid(tab + 1));
                // Placeholders split a text into the parts that are shown as written.
                static const QRegularExpression placeholder(QStringLiteral("\\n|%[sd%]|%\\d|<[A-Z_]+>"));
                for (const QString& part : text.split(placeholder))
                    if (part.trimmed().size() > 1)
                        m_texts.push_back(part.trimmed());
            }
        }
    }

    bool loaded() const { return !m_texts.empty(); }

    // The texts a window shows that are not made of catalog texts and the given data texts:
    // what it and its visible children paint, its caption, the entries of its drop-down lists
    // (shown when opened) and the tool tips of its visible parts.
    QStringList foreignTexts(QWidget& window, const QStringList& data) const
    {
        CTextRecorder recorder(window.size());
        window.render(&recorder);
        QStringList shown = recorder.texts();
        if (window.isWindow())
            shown << window.windowTitle();
        QList<QWidget*> parts = window.findChildren<QWidget*>();
        parts << &window;
        for (QWidget* part : parts) {
            if (!part->isVisibleTo(&window) && part != &window)
                continue;
            shown << part->toolTip();
            if (auto* combo = qobject_cast<QComboBox*>(part))
                for (int i = 0; i < combo->count(); ++i)
                    shown << combo->itemText(i);
        }
        return foreignTexts(shown, data);
    }

    // The texts of a list (message texts, tool tips) that are not made of catalog and data texts.
    QStringList foreignTexts(const QStringList& texts, const QStringList& data) const
    {
        QStringList foreign;
        std::set<QString> seen;
        const QStringList known = m_texts + data + qtWords();
        const std::vector<QRegularExpression> allowed = patternsFor(known);
        for (const QString& text : texts) {
            if (text.isEmpty() || !seen.insert(text).second || isMadeOf(text, allowed) || isShortened(text, known))
                continue;
            foreign << text;
        }
        return foreign;
    }

private:
    // The words of Qt's standard buttons in the language whose Qt translation is in force.
    static QStringList qtWords()
    {
        QStringList words;
        for (const char* source : {"OK", "Save", "Open", "Cancel", "Close", "Apply", "Reset", "Help", "Discard", "&Yes",
                                   "Yes to &All", "&No", "N&o to All", "Save All", "Abort", "Retry", "Ignore",
                                   "Restore Defaults"}) {
            QString word = QCoreApplication::translate("QPlatformTheme", source);
            words << word.remove(QLatin1Char('&'));
        }
        return words;
    }

    // A catalog line as the program reads it: \\n, \\t and \\\\ stand for a line break, a tab and
    // a backslash.
    static QString unescaped(const QString& stored)
    {
        QString text;
        for (qsizetype i = 0; i < stored.size(); ++i) {
            if (stored[i] != QLatin1Char('\\') || i + 1 == stored.size()) {
                text += stored[i];
                continue;
            }
            const QChar next = stored[++i];
            text += next == QLatin1Char('n') ? QChar('\n') : next == QLatin1Char('t') ? QChar('\t') : next;
        }
        return text;
    }

    // Whole words only, longest texts first, so that a short text does not hide part of a word.
    static std::vector<QRegularExpression> patternsFor(QStringList texts)
    {
        std::sort(texts.begin(), texts.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
        std::vector<QRegularExpression> patterns;
        for (const QString& text : texts) {
            if (text.isEmpty())
                continue;
            const bool wordStart = text.front().isLetterOrNumber() || text.front() == QLatin1Char('_');
            const bool wordEnd = text.back().isLetterOrNumber() || text.back() == QLatin1Char('_');
            patterns.emplace_back((wordStart ? QStringLiteral("(?<!\\w)") : QString()) + QRegularExpression::escape(text) +
                                      (wordEnd ? QStringLiteral("(?!\\w)") : QString()),
                                  QRegularExpression::UseUnicodePropertiesOption);
        }
        return patterns;
    }

    // A text cut short to fit ("Konfigur…") shows the start of a known text.
    static bool isShortened(const QString& text, const QStringList& known)
    {
        if (!text.endsWith(QChar(0x2026)) || text.size() < 3)
            return false;
        const QString start = text.chopped(1);
        return std::any_of(known.begin(), known.end(), [&](const QString& k) { return k.startsWith(start); });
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

// A language put in force for the program's texts and Qt's own, German again at the end.
class CLanguageInForce {
public:
    // 0 German, 1 English, 2 Russian.
    explicit CLanguageInForce(int language)
    {
        std::vector<std::string> warnings;
        SetTextCatalog(language == 0 ? nullptr
                                     : CTextCatalog::LoadFile(std::string(QRN_SOURCE_DIR) +
                                                                  (language == 1 ? "/lang/en.tsv" : "/lang/ru.tsv"),
                                                              warnings));
        m_qtTexts = m_qt.apply(language);
        QApplication::processEvents();
    }
    ~CLanguageInForce()
    {
        SetTextCatalog(nullptr);
    }
    CLanguageInForce(const CLanguageInForce&) = delete;
    CLanguageInForce& operator=(const CLanguageInForce&) = delete;

    // False when Qt's translations for the language are not installed.
    bool qtTextsInForce() const { return m_qtTexts; }

private:
    ui::CQtTranslation m_qt;
    bool m_qtTexts = false;
};

} // namespace qrn::test
