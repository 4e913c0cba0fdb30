// Start-up of the main window to its first search, and every kind of member search through the
// window itself, on ten busy years (a copy in a temporary data folder).
#include "BusyYears.h"
#include "Comparison.h"
#include "controls/ALEdit.h"
#include "data/KesraDatabase.h"
#include "shell/TMainForm.h"

#include <QApplication>
#include <memory>

namespace {

// A main window after its start-up; the database stays open until it is released.
std::unique_ptr<TMainForm> startedMainWindow()
{
    auto form = std::make_unique<TMainForm>();
    form->show();
    while (!mainDatabase.isOpen())
        QApplication::processEvents();
    return form;
}

} // namespace

int main(int argc, char** argv)
{
    const BusyYears::Session session(argc, argv);

    std::unique_ptr<TMainForm> form;
    const double startUp = Comparison::medianMs(5, [&](int) {
        form.reset();
        mainDatabase.close();
        form = startedMainWindow();
    });
    Comparison::printAlone("start-up to the first search", startUp, 500);

    struct Search {
        const char* name;
        TALEdit* field;
        const char* text;
        int pageOffset;
    };
    const Search searches[] = {
        { "all members, page 1", nullptr, "", 0 },
        { "all members, page 251", nullptr, "", 25000 },
        { "all members, last page", nullptr, "", (BusyYears::memberCount() - 1) / 100 * 100 },
        { "number contains \"A012\"", form->id(), "A012", 0 },
        { "English name contains \"CHAN\"", form->english(), "CHAN", 0 },
        { "English name contains \"WING\"", form->english(), "WING", 0 },
        { "Chinese name contains \"陳\"", form->chinese(), "陳", 0 },
        { "Chinese name contains \"小明\"", form->chinese(), "小明", 0 },
        { "HKID contains \"A12\"", form->hkid(), "A12", 0 },
        { "telephone contains \"9123\"", form->tel(), "9123", 0 },
        { "telephone contains \"2\" (most members)", form->tel(), "2", 0 },
    };
    for (const Search& search : searches) {
        for (TALEdit* field : { form->id(), form->hkid(), form->english(), form->chinese(), form->tel() })
            field->clear();
        if (search.field)
            search.field->setText(QString::fromUtf8(search.text));
        const double ms = Comparison::medianMs(21, [&](int) {
            form->pageOffset = search.pageOffset;
            form->searchMembers();
        });
        Comparison::printAlone(std::string("search: ") + search.name, ms, 20);
    }
    form.reset();
    return 0;
}
