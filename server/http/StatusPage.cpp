/*
 * Builds one HTML page from a read transaction: it lists the tournaments for the current clock
 * time, then reads and appends the table of each. Titles and player names pass through Escape on
 * their way in, while numbers are appended as they are. A failed read gives a 500 and drops what
 * was built so far.
 */
#include "http/StatusPage.h"

#include "net/NumberText.h"

// Works in one pass over the input, so the & of an entity it has just written is not escaped
// again.
std::string CStatusPage::Escape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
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

namespace {

HttpReply Html(int status, std::string body, std::string reason = {})
{
    HttpReply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.contentType = "text/html; charset=utf-8";
    reply.command = "page";
    reply.reason = std::move(reason);
    return reply;
}

}  // namespace

HttpReply CStatusPage::Render()
{
    auto txn = db_.Begin(CDatabase::Mode::Read);
    std::vector<TourRow> tours;
    // The null check must come first, as ListTours is called through txn.
    if (!txn || txn->ListTours(clock_(), tours) != DbStatus::Ok)
        return Html(500, "<!DOCTYPE html><title>Quillo tournaments</title><p>The database cannot be read.",
                    "the tournaments could not be read");
    std::string html =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Quillo tournaments</title>"
        "</head><body>\n<h1>Running tournaments</h1>\n";
    if (tours.empty()) html += "<p>None right now.</p>\n";
    for (const TourRow& t : tours) {
        std::vector<TableRow> rows;
        if (txn->ReadTable(t.id, t.size, rows) != DbStatus::Ok) return Html(500, "database error", "a table could not be read");
        html += "<h2>" + std::to_string(t.id) + ": " + Escape(t.title) + "</h2>\n<table>\n"
                "<tr><th>Player</th><th>Score</th><th>Days</th></tr>\n";
        for (const TableRow& r : rows)
            html += "<tr><td>" + Escape(r.alias) + "</td><td>" + std::to_string(r.score) +
                    "</td><td>" + net::DaysText(r.days) + "</td></tr>\n";
        html += "</table>\n";
    }
    html += "</body></html>\n";
    return Html(200, std::move(html));
}
