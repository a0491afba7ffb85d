#pragma once
// The cases of the commands that take several (`korva compare`, `korva mean`, `korva export --long`):
// folders taken as their case files, every file read, the cases matched.

#include "cli/Output.h"
#include "study/CaseMatch.h"
#include "study/StudyCase.h"

#include <QStringList>

#include <functional>
#include <memory>

#include <string>
#include <vector>

namespace korva::store {
class CaseStore;
}

namespace korva::cli {

// Reads the cases given: a folder stands for its *.sed files, sorted by name, a database URI
// (postgresql://…) for every case in it, sorted by key; any other argument is taken as a file. `files`
// gets every file, `cases` every case read, in the order given. False with one message on `err` for every
// file or case that cannot be read, every folder without case files and every database that cannot be
// read or holds no case; the reader's warnings about cases read all the same go to `err` as well.
bool ReadGivenCases(const QStringList& given, QStringList& files, std::vector<study::StudyCase>& cases, Output& err);

// The database at `uri`, with the number of its cases; null with a message on `err` when it cannot be
// read or holds no case.
std::unique_ptr<store::CaseStore> OpenGivenStore(const QString& uri, int& count, Output& err);
// Gives every case of `from` to `take`, one at a time (false from `take` stops); a progress line on a
// terminal. False with a message on `err` for every case that cannot be read.
bool ReadStoreCases(store::CaseStore& from, int count, const std::function<bool(const study::StudyCase&)>& take,
                    Output& err);

// The cases given, for a command that goes through them twice, one at a time (the mean case of a study of
// any size): files and folders read once and kept, as ReadGivenCases reads them, and every database read
// anew, case by case, on each visit.
class GivenCases {
public:
    GivenCases();
    ~GivenCases();
    GivenCases(const GivenCases&) = delete;
    GivenCases& operator=(const GivenCases&) = delete;

    // Reads the files and opens the databases; false with messages on `err` as ReadGivenCases.
    bool Open(const QStringList& given, QStringList& files, Output& err);
    // Gives every case to `take`, in the order given. False with a message on `err` for every case of a
    // database that cannot be read.
    bool Visit(const std::function<void(const study::StudyCase&)>& take, Output& err);

private:
    struct Part {
        std::vector<study::StudyCase> cases;     // files and folders
        std::unique_ptr<store::CaseStore> store; // or a database
        int count = 0;
    };
    std::vector<Part> parts_;
};

// Reads and matches the cases given for `command` ("compare"). False with messages on `err` (as
// ReadGivenCases, or why the cases do not go together).
bool ReadMatchedCases(const char* command, const QStringList& given, QStringList& files,
                      std::vector<study::StudyCase>& cases, study::CaseMatch& match, Output& err);

// A line naming the concepts left out by `match`; empty when there are none.
std::string LeftOutLine(const study::CaseMatch& match);

} // namespace korva::cli
