#pragma once
// The printer: start a job, the page's size in printer pixels and its canvas, end the job.
// Failures (no printer, a job that cannot start or finish) are thrown as PrinterError.

#include "platform/Canvas.h"

#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

namespace korva::platform {

class PrinterError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Printer {
public:
    virtual ~Printer() = default;
    // Measures the next job's pages in `dpi` pixels to the inch instead of the printer's own: a page
    // drawn in the windows' pixels (96) then has the size it has on the screen, with text in points to
    // scale. Printers that cannot change (a picture in a test) keep theirs.
    virtual void UseResolution(int /*dpi*/) {}
    virtual void BeginDoc(const QString& title) = 0;
    virtual int PageWidth() const = 0;
    virtual int PageHeight() const = 0;
    virtual Canvas& PageCanvas() = 0;
    virtual void NewPage() = 0;
    virtual void EndDoc() = 0;
};

// The system's default printer, or a PDF file when a path is given.
std::unique_ptr<Printer> MakeSystemPrinter();
std::unique_ptr<Printer> MakePdfPrinter(const QString& path);

// The printer the windows print on. Tests install a factory (for example a PDF file, or one that
// fails); an empty factory restores the system's default printer.
using PrinterFactory = std::unique_ptr<Printer> (*)();
void SetPrinterFactory(PrinterFactory factory);
std::unique_ptr<Printer> CurrentPrinter();

// Prints one page on the current printer: `draw` draws it on the printer's page canvas. A `dpi` other than
// 0 measures the page in that many pixels to the inch (UseResolution). Returns false when there is no
// printer or the job fails, which the window then tells in its own words.
bool PrintPage(const QString& title, const std::function<void(Printer&)>& draw, int dpi = 0);

} // namespace korva::platform
