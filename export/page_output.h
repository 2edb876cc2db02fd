#pragma once
// The laid-out pages of a print page put on paper and into files: a printer, one PDF document, one PNG image per
// page. Each draws a page by filling the paper and painting the score into the page's rectangle, so a painting
// failure is an error of the export rather than a half-drawn page written as a success.
#include <QPageLayout>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include "model/json.h"

class QPrinter;
class ScorePage;

namespace tesk::pageOutput {

// The pages to draw of `count` for a printer's range: first index and end index (exclusive). A bound below 1 is
// open; a first page past the end gives the last page.
struct PageRange {
    int first = 0;
    int end = 0;
};
PageRange printRange(int fromPage, int toPage, int count);

// The song's paper as a page layout without margins: "pageSetup"."pageSize" in millimetres, read and kept within
// the sizes the page layout accepts, landscape when wider than tall.
QPageLayout paperLayout(const Json& song);

// Draws the print page's pages within the printer's range onto the printer. Throws "Could not start printing or
// PDF export." or "Could not start the next printed page.", and whatever painting throws.
void printPages(ScorePage& printPage, QPrinter& printer);

// Writes every page as one PDF document at 1200 dots per inch on the song's paper, titled with the song's title.
// The file is replaced only when the whole document was written; otherwise an older file stays and it throws
// "Could not write the PDF export to" the path and the reason.
void writePdf(ScorePage& printPage, const Json& song, const QString& path);

// The size of a page's PNG image: twice the page's pixel size at `scale` pixels per layout unit. Throws "This page
// is too large to export." beyond 100,000,000 pixels.
QSize pngSize(const QRectF& pageRect, double scale);

// The file of page `index` (from 0) of `count`: the chosen path itself for a single page, else name-1.png,
// name-2.png, ... beside it, numbered with as many digits as the last page has (name-01.png ... name-13.png).
QString pngPagePath(const QString& path, int index, int count);

// Writes each page as a PNG image on white paper. The pages appear together when all are written; otherwise no
// page of this export remains, older files stay as they were, and it throws "This page is too large to export."
// or "Could not write the PNG export to" the path and the reason. What an export to the folder that was killed
// left behind is cleared first.
void writePngPages(ScorePage& printPage, const QString& path);

// Every file a PNG export of `count` pages to path writes, in page order.
QStringList pngPagePaths(const QString& path, int count);

}
