// Readers and writers of case files and lists come here.
namespace korva::io {}
