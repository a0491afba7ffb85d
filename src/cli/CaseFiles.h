#pragma once
// The cases of the commands that take several (`korva compare`, `korva mean`, `korva export --long`):
// folders taken as their case files, every file read, the cases matched.

#include "cli/Output.h"
#include "study/CaseMatch.h"
#include "study/StudyCase.h"

#include <QStringList>

#include <string>
#include <vector>

namespace korva::cli {

// Reads the cases given: a folder stands for its *.sed files, sorted by name; any other argument is
// taken as a file. `files` gets every file, `cases` every case read. False with one message on `err`
// for every file that cannot be read and every folder without case files; the reader's warnings about
// cases read all the same go to `err` as well.
bool ReadGivenCases(const QStringList& given, QStringList& files, std::vector<study::StudyCase>& cases, Output& err);

// Reads and matches the cases given for `command` ("compare"). False with messages on `err` (as
// ReadGivenCases, or why the cases do not go together).
bool ReadMatchedCases(const char* command, const QStringList& given, QStringList& files,
                      std::vector<study::StudyCase>& cases, study::CaseMatch& match, Output& err);

// A line naming the concepts left out by `match`; empty when there are none.
std::string LeftOutLine(const study::CaseMatch& match);

} // namespace korva::cli
