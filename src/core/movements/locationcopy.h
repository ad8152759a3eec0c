#pragma once

// Copying the stock of one storage location into the issue list: one line per article held
// there (rows blocked for issues left out) with its whole stock, numbered from the issue counter.

#include "app/questions.h"
#include "app/session.h"
#include "locations/locationtext.h"

namespace tolvex::movements {

struct LocationCopy {
    enum class Status {
        Copied,         // every line is in the list; the list window opens
        NoArticles,     // nothing held there (information shown)
        Stopped,        // "No" to the question
        ArticleMissing, // an article could not be read: the lines before it stay (error shown)
        Failed,         // the list is empty again (error shown)
    };
    Status status = Status::Stopped;
    int lines = 0;
    QString detail; // Failed: the step and the database's text
};

// Asks, empties the issue list and fills it; messages and questions go through `asker`. After a
// complete copy with numbering the counter WANUMMER holds the last number.
LocationCopy copyLocationToIssueList(app::Session& session, app::Asker& asker,
                                     const locations::LocationRef& ref);

} // namespace tolvex::movements
