/*
 * Turns loaded standings into complete HTML strings, with no database access and no kept state.
 * The page functions build a body from small helpers and hand it to Document, which puts the head,
 * style, header and footer around it. Document escapes the title but inserts the body as it
 * stands, so stored text must go through Escape before it joins a body. The caller passes the
 * current time, which picks each tournament's phase and the wording that goes with it.
 */
#include "site/PageRenderer.h"

#include <algorithm>

#include "site/ApiJson.h"
#include "site/TimeText.h"

// Sections:
//   [Layout]      the document around every page and its style
//   [Index]       the list of tournaments
//   [Tournament]  one tournament's table

namespace {

// [Layout] ------------------------------------------------------------------------------------

// The game's palette: its night-blue shade, the captions' gold, the score bars' gold and
// orange, the current row's green, the dialogs' light orange.
constexpr std::string_view kStyle =
    ":root{color-scheme:dark}"
    "*{box-sizing:border-box}"
    "body{margin:0;background:#141022;color:#fff;font:16px/1.45 system-ui,-apple-system,'Segoe UI',"
    "Roboto,sans-serif}"
    "header{background:#FFD300;color:#141022;padding:.6rem 1rem;border-bottom:4px solid #F9AA01}"
    "header a{color:#141022;text-decoration:none;font-weight:700;font-size:1.3rem}"
    "main{max-width:60rem;margin:0 auto;padding:1rem}"
    "h1{color:#F7C843;margin:.2rem 0 .6rem;font-size:1.6rem;overflow-wrap:anywhere}"
    "h2{color:#F7C843;font-size:1.2rem;margin:1.4rem 0 .5rem;border-bottom:1px solid #FABE50}"
    "a{color:#FABE50}"
    "ul.tours{list-style:none;margin:0;padding:0;display:grid;gap:.7rem;"
    "grid-template-columns:repeat(auto-fill,minmax(16rem,1fr))}"
    ".tour{background:#221a3a;border:1px solid #FABE50;border-radius:.5rem;padding:.7rem .9rem}"
    ".tour h3{margin:0 0 .3rem;font-size:1.1rem;overflow-wrap:anywhere}"
    ".tour p{margin:.15rem 0}"
    ".when{color:#FFD300;font-weight:600}"
    ".over .when{color:#bbb}"
    ".muted{color:#bbb}"
    "dl.facts{display:grid;grid-template-columns:auto 1fr;gap:.2rem 1rem;margin:0 0 1rem}"
    "dl.facts dt{color:#bbb}dl.facts dd{margin:0}"
    "table{width:100%;border-collapse:collapse}"
    "th{background:#FFD300;color:#141022;text-align:left;padding:.35rem .5rem}"
    "td{padding:.3rem .5rem;border-bottom:1px solid #2c2450;overflow-wrap:anywhere}"
    "tbody tr:nth-child(even){background:#1b1530}"
    "tr.top td{background:#00A30F33}"
    "td.rank,td.score,th.rank,th.score{text-align:right;font-variant-numeric:tabular-nums}"
    "td.date{white-space:nowrap;color:#ddd}"
    "nav.pages{display:flex;flex-wrap:wrap;gap:.4rem 1rem;justify-content:center;margin:1rem 0}"
    "footer{max-width:60rem;margin:1rem auto;padding:0 1rem 1rem;color:#bbb;font-size:.85rem}"
    "@media (max-width:36rem){body{font-size:15px}main{padding:.6rem}"
    "td,th{padding:.3rem .3rem}td.date{font-size:.8rem;white-space:normal}}";

std::string Document(std::string_view title, std::string_view body, int64_t now)
{
    std::string html;
    // Room for the body, the style and some 600 bytes of fixed markup and title; a longer title
    // only costs a reallocation.
    html.reserve(body.size() + kStyle.size() + 600);
    html += "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
            "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
            "<title>";
    html += CPageRenderer::Escape(title);
    html += "</title><style>";
    html += kStyle;
    html += "</style></head>\n<body><header><a href=\"/\">Quillo tournaments</a></header>\n<main>\n";
    html += body;
    html += "</main>\n<footer>";
    // A negative time means the caller has none, and the sentence about the zone is left out.
    if (now >= 0) html += "Times are " + CPageRenderer::Escape(ZoneText(now)) + ". ";
    html += "For programs: <a href=\"/api/tournaments\">/api/tournaments</a>.</footer>\n</body></html>\n";
    return html;
}

std::string TourLink(const TourRow& t)
{
    return "<a href=\"/t/" + std::to_string(t.id) + "\">" + CPageRenderer::Escape(t.title) + "</a>";
}

// Zero takes the plural, giving "0 players".
std::string PlayersText(int64_t players)
{
    return players == 1 ? "1 player" : std::to_string(players) + " players";
}

// [Index] -------------------------------------------------------------------------------------

std::string Card(const TourView& v, int64_t now)
{
    const TourRow& t = v.tour;
    const TourPhase phase = v.Phase(now);
    std::string html = "<li class=\"tour ";
    // The phase name doubles as a CSS class: kStyle greys the "when" line inside an element of
    // class "over".
    html += PhaseName(phase);
    html += "\" id=\"t" + std::to_string(t.id) + "\"><h3>" + TourLink(t) + "</h3>\n<p class=\"when\">";
    // A running tournament counts down to its end and an upcoming one to its start, so with 7200
    // seconds left SpanText gets 7200. An ended one shows a date, which does not go stale as a
    // span would.
    if (phase == TourPhase::Running) html += "ends in " + SpanText(t.End() - now);
    else if (phase == TourPhase::Upcoming) html += "starts in " + SpanText(t.start - now);
    else html += "ended " + LocalDate(t.End());
    html += "</p>\n<p>" + PlayersText(v.players);
    if (v.leader)
        html += std::string(phase == TourPhase::Over ? " · winner " : " · leader ") + "<b class=\"leader\">" +
                CPageRenderer::Escape(v.leader->alias) + "</b> " + std::to_string(v.leader->score);
    html += "</p></li>\n";
    return html;
}

// `heading` and `none` go in unescaped, so they must be fixed text, as the calls in Index pass.
// With no tournaments the `none` sentence takes the place of the list.
std::string Section(std::string_view heading, const std::vector<const TourView*>& tours, int64_t now,
                    std::string_view none)
{
    std::string html = "<section><h2>" + std::string(heading) + "</h2>\n";
    if (tours.empty()) return html + "<p class=\"muted\">" + std::string(none) + "</p></section>\n";
    html += "<ul class=\"tours\">\n";
    for (const TourView* v : tours) html += Card(*v, now);
    return html + "</ul></section>\n";
}

}  // namespace

// Looks at single bytes, which is enough for UTF-8: the bytes of its longer characters are all
// above 127 and match no case here. Both kinds of quote are replaced, so the result also fits
// inside a quoted attribute.
std::string CPageRenderer::Escape(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// Rounds up: 100 rows give (100 + 99) / 100 = 1 page and 101 give 2. 0 rows give 0, which max
// lifts to 1, so an empty table still has a first page to show.
int64_t CPageRenderer::PageCount(int64_t rows) { return std::max<int64_t>(1, (rows + kRowsPerPage - 1) / kRowsPerPage); }

std::string CPageRenderer::Index(const std::vector<TourView>& tours, int64_t now)
{
    // These point into `tours`, which stays unchanged during the call, so sorting moves pointers
    // and copies no TourView.
    std::vector<const TourView*> running, upcoming, ended;
    for (const TourView& v : tours) {
        TourPhase p = v.Phase(now);
        (p == TourPhase::Running ? running : p == TourPhase::Upcoming ? upcoming : ended).push_back(&v);
    }
    // Soonest end first; next to start first; latest ended first.
    auto byEnd = [](const TourView* a, const TourView* b) { return a->tour.End() < b->tour.End(); };
    // A stable sort keeps the caller's order among tournaments that end at the same moment.
    std::stable_sort(running.begin(), running.end(), byEnd);
    std::stable_sort(upcoming.begin(), upcoming.end(),
                     [](const TourView* a, const TourView* b) { return a->tour.start < b->tour.start; });
    // Swapping the arguments of byEnd turns the order round and still reports equal ends as equal,
    // which negating its result would not; a sort needs that.
    std::stable_sort(ended.begin(), ended.end(), [&](const TourView* a, const TourView* b) { return byEnd(b, a); });
    // Must come after the sort, so that the entries cut off are the oldest ones.
    if (ended.size() > kRecentlyEnded) ended.resize(kRecentlyEnded);

    std::string body = "<h1>Tournaments</h1>\n";
    body += Section("Running", running, now, "No tournament is running right now.");
    // This section disappears when it is empty, so its `none` text is never shown and can be
    // blank.
    if (!upcoming.empty()) body += Section("Coming up", upcoming, now, "");
    body += Section("Recently ended", ended, now, "None yet.");
    return Document("Quillo tournaments", body, now);
}

// [Tournament] --------------------------------------------------------------------------------

namespace {

// Page 1 is linked without a query, so it has the same address as TourLink gives: tournament 7
// becomes /t/7 for page 1 and /t/7?page=3 for page 3. Label and rel are inserted unescaped and
// must be fixed text.
std::string PageLink(int64_t id, int64_t page, std::string_view label, std::string_view rel)
{
    return "<a href=\"/t/" + std::to_string(id) + (page > 1 ? "?page=" + std::to_string(page) : "") +
           "\" rel=\"" + std::string(rel) + "\">" + std::string(label) + "</a>";
}

// Page 2 of 3 gets First and Previous, both leading to page 1, then "Page 2 of 3", then Next and
// Last, both leading to page 3. A single page gives an empty string, so callers can append the
// result without asking.
std::string Pager(int64_t id, int64_t page, int64_t pages)
{
    if (pages <= 1) return {};
    std::string html = "<nav class=\"pages\">";
    if (page > 1) html += PageLink(id, 1, "« First", "first") + PageLink(id, page - 1, "‹ Previous", "prev");
    html += "<span class=\"page\">Page " + std::to_string(page) + " of " + std::to_string(pages) + "</span>";
    if (page < pages) html += PageLink(id, page + 1, "Next ›", "next") + PageLink(id, pages, "Last »", "last");
    return html + "</nav>\n";
}

}  // namespace

// `page.rows` must already hold just the rows of this page: nothing is cut here, and `pageNumber`
// and `pages` only feed the pager.
std::string CPageRenderer::Tournament(const TablePage& page, int64_t pageNumber, int64_t pages, int64_t now)
{
    const TourRow& t = page.view.tour;
    const TourPhase phase = page.view.Phase(now);
    std::string body;
    // A guess of 160 bytes a row; a full page of 100 rows reserves 16512 bytes.
    body.reserve(512 + page.rows.size() * 160);
    body += "<h1>" + Escape(t.title) + "</h1>\n<p class=\"when\">";
    if (phase == TourPhase::Running) body += "Running · ends in " + SpanText(t.End() - now);
    else if (phase == TourPhase::Upcoming) body += "Starts in " + SpanText(t.start - now);
    else body += "Ended";
    body += "</p>\n<dl class=\"facts\"><dt>Start</dt><dd class=\"start\">" + LocalDateTime(t.start) +
            "</dd><dt>End</dt><dd class=\"end\">" + LocalDateTime(t.End()) + "</dd><dt>Players</dt><dd class=\"players\">" +
            std::to_string(page.view.players) + "</dd></dl>\n";
    // Leaves before the pager and the table, so no bare table head is shown.
    if (page.rows.empty()) {
        body += "<p class=\"muted\">No results yet.</p>\n";
        return Document(t.title, body, now);
    }
    body += Pager(t.id, pageNumber, pages);
    body += "<table><thead><tr><th class=\"rank\">Rank</th><th>Player</th><th class=\"score\">Score</th>"
            "<th>Date</th></tr></thead>\n<tbody>\n";
    for (const TableRow& r : page.rows) {
        // Tests the rank, not the position on the page, so the first row of page 2 is not marked
        // just for being first.
        body += r.rank == 1 ? "<tr class=\"top\">" : "<tr>";
        body += "<td class=\"rank\">" + std::to_string(r.rank) + "</td><td class=\"alias\">" + Escape(r.alias) +
                "</td><td class=\"score\">" + std::to_string(r.score) + "</td><td class=\"date\">" +
                LocalDateTime(CApiJson::ResultTime(r, t)) + "</td></tr>\n";
    }
    body += "</tbody></table>\n";
    body += Pager(t.id, pageNumber, pages);
    return Document(t.title + " · Quillo", body, now);
}

// The heading is escaped here for the body but passed raw for the title, which Document escapes
// itself; escaping it twice would show a & as "&amp;". The -1 leaves out the time zone sentence,
// as this page shows no times.
std::string CPageRenderer::Problem(std::string_view heading, std::string_view message)
{
    std::string body = "<h1>" + Escape(heading) + "</h1>\n<p>" + Escape(message) +
                       "</p>\n<p><a href=\"/\">All tournaments</a></p>\n";
    return Document(std::string(heading) + " · Quillo", body, -1);
}
