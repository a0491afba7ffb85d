/*
 * Runs print jobs through a QPrinter with a canvas painting on it, to paper or to a PDF file. A
 * job goes in a fixed order: resolution, BeginDoc, drawing with NewPage between pages, then
 * EndDoc, which closes the painter and checks the outcome. PrintPage walks one page through these
 * steps on whatever printer CurrentPrinter supplies, and turns exceptions into false.
 */
#include "platform/Printer.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <exception>

namespace korva::platform {

namespace {

class QtPrinter : public Printer {
public:
    explicit QtPrinter(const QString& pdfPath) : printer_(QPrinter::HighResolution), pdfPath_(pdfPath) {}
    // When drawing throws, EndDoc is not reached; this flush still closes the painter while
    // printer_, its device, exists.
    ~QtPrinter() override { canvas_.Flush(); }

    // Has to come before BeginDoc, because the painter takes up the resolution when it begins.
    void UseResolution(int dpi) override { printer_.setResolution(dpi); }

    void BeginDoc(const QString& title) override {
        if (pdfPath_.isEmpty()) {
            // A default QPrinter claims to be valid even when the system has no printer at all.
            if (QPrinterInfo::availablePrinterNames().isEmpty()) {
                throw PrinterError("Es ist kein Drucker eingerichtet.");
            }
            const QPrinterInfo info = QPrinterInfo::defaultPrinter();
            if (!info.isNull()) {
                printer_.setPrinterName(info.printerName());
            }
        } else {
            printer_.setOutputFormat(QPrinter::PdfFormat);
            printer_.setOutputFileName(pdfPath_);
        }
        printer_.setDocName(title);
        // The page's origin and size then refer to the printable area inside the margins. If that
        // is 7.5 inches wide, PageWidth gives 720 at 96 dpi.
        printer_.setFullPage(false);
        canvas_.SetDevice(&printer_);
        // Opening the painter starts the job; it fails when the printer cannot be reached.
        if (!canvas_.Begin()) {
            canvas_.SetDevice(nullptr);
            throw PrinterError("Der Druckauftrag konnte nicht gestartet werden.");
        }
        // Set only once the painter is open, so EndDoc after a failed first start throws.
        started_ = true;
    }

    int PageWidth() const override { return printer_.width(); }
    int PageHeight() const override { return printer_.height(); }

    Canvas& PageCanvas() override { return canvas_; }

    void NewPage() override {
        if (!printer_.newPage()) {
            throw PrinterError("Eine neue Seite konnte nicht begonnen werden.");
        }
    }

    void EndDoc() override {
        if (!started_) {
            throw PrinterError("Es läuft kein Druckauftrag.");
        }
        canvas_.Flush(); // ends the job
        started_ = false;
        // Read after the flush, because some failures show only when the job is closed.
        if (printer_.printerState() == QPrinter::Error || printer_.printerState() == QPrinter::Aborted) {
            throw PrinterError("Der Druckauftrag ist fehlgeschlagen.");
        }
    }

private:
    QPrinter printer_;
    QString pdfPath_;
    Canvas canvas_;
    bool started_ = false;
};

PrinterFactory g_factory = nullptr;

} // namespace

std::unique_ptr<Printer> MakeSystemPrinter() {
    return std::make_unique<QtPrinter>(QString());
}
std::unique_ptr<Printer> MakePdfPrinter(const QString& path) {
    return std::make_unique<QtPrinter>(path);
}

void SetPrinterFactory(PrinterFactory factory) {
    g_factory = factory;
}

// The caller owns the printer. An installed factory may return null, which PrintPage reports as
// false.
std::unique_ptr<Printer> CurrentPrinter() {
    return g_factory != nullptr ? g_factory() : MakeSystemPrinter();
}

bool PrintPage(const QString& title, const std::function<void(Printer&)>& draw, int dpi) {
    try {
        std::unique_ptr<Printer> printer = CurrentPrinter();
        if (!printer) {
            return false;
        }
        if (dpi != 0) {
            printer->UseResolution(dpi);
        }
        printer->BeginDoc(title);
        draw(*printer);
        printer->EndDoc();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace korva::platform
