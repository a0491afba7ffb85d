// Writes the case files of a made-up study, for bench/study.sh:
//   make_cases FOLDER COUNT [SCALES CONCEPTS]     (40 x 40 unless told)
#include "StudyCaseFiles.h"

#include <QDir>

#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "Aufruf: make_cases ORDNER ANZAHL [SKALEN BEGRIFFE]\n");
        return 1;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    try {
        QDir().mkpath(folder);
        korva::bench::WriteStudyCaseFiles(folder, std::atoi(argv[2]), argc == 5 ? std::atoi(argv[3]) : 40,
                                          argc == 5 ? std::atoi(argv[4]) : 40);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_cases: %s\n", e.what());
        return 1;
    }
    return 0;
}
