// Every command name of the command map is either bound to a handler or on the one list of
// commands not built yet, so a misspelt name cannot leave an entry silently disabled. A name
// that gets built must leave the list.

#include <QtTest>
#include <set>

#include "CommandMap.h"
#include "support/EditorFixture.h"

namespace {

// Commands whose subsystem is still to come. Empty when the editor is complete.
const std::set<QString> NotBuiltYet = {
#include "NotBuiltYet.inc"
};

void Collect(const std::vector<CommandEntry>& entries, std::set<QString>& names) {
    for (const CommandEntry& e : entries) {
        if (!e.Command.isEmpty()) names.insert(e.Command);
        Collect(e.Children, names);
    }
}

std::set<QString> MapCommands() {
    const CommandMap& map = MainCommandMap();
    std::set<QString> names;
    for (const auto* list : {&map.Menus, &map.Toolbar, &map.HighFunc, &map.ContentFunc,
                             &map.ResultFunc, &map.FilterFunc, &map.Popup, &map.MenuLabels})
        Collect(*list, names);
    return names;
}

}  // namespace

class CommandCoverageTest : public QObject {
    Q_OBJECT
private slots:
    void everyCommandBoundOrListed() {
        kivo::test::EditorFixture editor;
        const std::set<QString> names = MapCommands();
        QVERIFY(!names.empty());
        for (const QString& name : names) {
            const bool bound = editor.Form->HasCommand(name);
            const bool listed = NotBuiltYet.count(name) > 0;
            QVERIFY2(bound || listed, qPrintable(name + ": neither bound nor listed as not built"));
            QVERIFY2(!(bound && listed), qPrintable(name + ": bound, take it off the list"));
        }
        for (const QString& name : NotBuiltYet)
            QVERIFY2(names.count(name), qPrintable(name + ": listed but not in the command map"));
    }
};

QTEST_MAIN(CommandCoverageTest)
#include "CommandCoverageTest.moc"
