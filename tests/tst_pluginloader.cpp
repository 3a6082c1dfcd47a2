/*
 * Checks the LonCalibration plug-in twice: once loaded into this test as a shared library, and
 * once as the library the workbench program picks up at run time. One QLibrary is loaded in
 * initTestCase and shared by every test. instantiate resolves the unmangled C entry
 * module_instantiate and calls it, so each test gets a new IModule that it owns. cleanup resets
 * the global HWConfiguration after each test, so hardware and HV DC settings from one suitability
 * row do not leak into the next. workbenchFindsPlugin copies the built workbench into a temporary
 * tree, runs it headless and reads its output to see which plug-in path it chose.
 */
#include <QLibrary>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "host/HWConfiguration.h"
#include "host/IModule.h"

// Loads the built plug-in file the way the instrument host does: by path,
// resolving the unmangled entry, with no link-time knowledge of the module.
class tst_PluginLoader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void identity();
    void dependencyTable();
    void suitability_data();
    void suitability();
    void workbenchFindsPlugin_data();
    void workbenchFindsPlugin();

private:
    IModule* instantiate();

    // The path comes from the build; the library is opened in initTestCase, not here.
    QLibrary m_library{QStringLiteral(LONCAL_PLUGIN_PATH)};
};

void tst_PluginLoader::initTestCase()
{
    // Every other test depends on this load; on failure QVERIFY2 prints the loader's own error
    // text, and a failing initTestCase stops the rest of the run.
    QVERIFY2(m_library.load(), qPrintable(m_library.errorString()));
    QVERIFY(m_library.resolve("module_instantiate") != nullptr);
}

void tst_PluginLoader::cleanup()
{
    // HWConfiguration is process-wide state, so the values set by a suitability row would
    // otherwise carry into the next row.
    HWConfiguration::reset();
}

IModule* tst_PluginLoader::instantiate()
{
    using Entry = IModule* (*)();
    // The symbol is looked up by its plain C name and cast to a function that returns an IModule
    // pointer; a missing symbol yields null instead of a bad call.
    auto entry = reinterpret_cast<Entry>(m_library.resolve("module_instantiate"));
    return entry != nullptr ? entry() : nullptr;
}

void tst_PluginLoader::identity()
{
    // Each instantiate call makes a new module, and QScopedPointer deletes it when the test ends.
    QScopedPointer<IModule> module(instantiate());
    QVERIFY(module);
    QCOMPARE(module->getName(), QStringLiteral("LonCalibration"));
    QCOMPARE(module->getVersion(), 0x1000000u);
    // Only the return value of initializeReady is checked; the message text that comes back is
    // not.
    QString message = QStringLiteral("stale");
    QVERIFY(module->initializeReady(message));
    QVERIFY(module->getErrorStructure() == nullptr);
}

void tst_PluginLoader::dependencyTable()
{
    QScopedPointer<IModule> first(instantiate());
    QScopedPointer<IModule> second(instantiate());
    ModuleDependency const* table = first->getDependencies();
    QVERIFY(table != nullptr);
    // Built once: every call and every instance hands out the same array.
    QCOMPARE(first->getDependencies(), table);
    QCOMPARE(second->getDependencies(), table);

    QStringList names;
    QList<bool> required;
    // The table ends with an entry whose name is null; with five named entries that terminator is
    // table[5], which is checked last.
    for (ModuleDependency const* entry = table; entry->name != nullptr; ++entry) {
        names << QString::fromLatin1(entry->name);
        required << entry->required;
    }
    QCOMPARE(names, (QStringList{"ParameterControl", "DatabaseAccess", "LonAccess", "Statemachine", "Print"}));
    QCOMPARE(required, (QList<bool>{true, true, true, true, false}));
    QCOMPARE(table[5].required, false);
}

void tst_PluginLoader::suitability_data()
{
    QTest::addColumn<int>("hardware");
    QTest::addColumn<bool>("suitableWithoutHvDc");
    QTest::addColumn<bool>("suitableWithHvDc");

    // The expected answer for each hardware value 0 to 15 with HV DC control off, indexed by
    // hardware.
    static bool const plain[] = {false, true, true, true, true, false, false, false,
                                 false, false, false, true, false, true, true, false};
    for (int hardware = 0; hardware <= 15; ++hardware) {
        // Only hardware 7 and 12 change with HV DC control: for 7, plain[7] is false, so the row
        // expects false without HV DC and true with it.
        bool const hvDcVariant = hardware == 7 || hardware == 12;
        QTest::addRow("hardware-%d", hardware) << hardware << plain[hardware] << (plain[hardware] || hvDcVariant);
    }
    // -1 is passed through setHardware unchanged; like 200, it lies outside the table and must be
    // unsuitable in both modes.
    QTest::newRow("negative-is-huge-unsigned") << -1 << false << false;
    QTest::newRow("hardware-200") << 200 << false << false;
}

void tst_PluginLoader::suitability()
{
    QFETCH(int, hardware);
    QFETCH(bool, suitableWithoutHvDc);
    QFETCH(bool, suitableWithHvDc);

    QScopedPointer<IModule> module(instantiate());
    // The same module is asked twice, and only the global HV DC flag changes in between, so the
    // order of these calls matters.
    HWConfiguration::setHardware(hardware);
    HWConfiguration::setHvDcControlEnabled(false);
    QCOMPARE(module->isConfigurationSuitable(), suitableWithoutHvDc);
    HWConfiguration::setHvDcControlEnabled(true);
    QCOMPARE(module->isConfigurationSuitable(), suitableWithHvDc);
}

void tst_PluginLoader::workbenchFindsPlugin_data()
{
    QTest::addColumn<bool>("beside");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<bool>("override");
    QTest::addColumn<QString>("expected"); // the plug-in the run names, in the tree

    // The installed location is bin plus the build's relative plug-in directory;
    // bin/libLonCalibration.so is the place beside the program.
    QString const installed = QStringLiteral("bin/" LONCAL_PLUGIN_RELATIVE_DIR "/libLonCalibration.so");
    QTest::newRow("build tree: beside the program") << true << false << false << "bin/libLonCalibration.so";
    QTest::newRow("installed tree") << false << true << false << installed;
    QTest::newRow("beside comes first") << true << true << false << "bin/libLonCalibration.so";
    QTest::newRow("--plugin overrides both") << true << true << true << "other/libLonCalibration.so";
    // With no copy anywhere the run fails, and its error must name the place beside the program,
    // the first one searched.
    QTest::newRow("none: the error names the first place") << false << false << false << "bin/libLonCalibration.so";
}

// A copy of the built workbench in a tree of its own, with the plug-in in the
// places the row names: which one does a headless run load?
void tst_PluginLoader::workbenchFindsPlugin()
{
    QFETCH(bool, beside);
    QFETCH(bool, installed);
    QFETCH(bool, override);
    QFETCH(QString, expected);

    QTemporaryDir tree;
    QVERIFY(tree.isValid());
    QDir const root(tree.path());
    // cleanPath normalises the joined path, and expected paths are cleaned the same way before
    // they are compared with the output.
    QString const pluginDir = QDir::cleanPath(root.filePath(QStringLiteral("bin/" LONCAL_PLUGIN_RELATIVE_DIR)));
    for (QString const& dir : {root.filePath(QStringLiteral("bin")), pluginDir, root.filePath(QStringLiteral("other"))})
        QVERIFY(QDir().mkpath(dir));
    QString const program = root.filePath(QStringLiteral("bin/loncal-workbench"));
    // The program is copied into this tree's bin, so a search beside the program looks here and
    // not in the build directory.
    QVERIFY(QFile::copy(QStringLiteral(LONCAL_WORKBENCH_PATH), program));
    QString const plugin = QStringLiteral(LONCAL_PLUGIN_PATH);
    QString const fileName = QFileInfo(plugin).fileName();
    if (beside)
        QVERIFY(QFile::copy(plugin, root.filePath(QStringLiteral("bin/") + fileName)));
    if (installed)
        QVERIFY(QFile::copy(plugin, QDir(pluginDir).filePath(fileName)));

    QStringList arguments{QStringLiteral("--headless")};
    // Every option gets its own path under the temporary root, keeping the run's files inside the
    // tree.
    for (char const* option : {"instrument", "config", "log", "stick", "output"})
        arguments << QStringLiteral("--") + QLatin1String(option) << root.filePath(QLatin1String(option));
    if (override) {
        QVERIFY(QFile::copy(plugin, root.filePath(QStringLiteral("other/") + fileName)));
        arguments << QStringLiteral("--plugin") << root.filePath(QStringLiteral("other/") + fileName);
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the run work without a display; XDG_DATA_HOME points any data
    // the program stores into the temporary tree.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
    QProcess run;
    run.setProcessEnvironment(environment);
    run.start(program, arguments);
    // A run that hangs fails here after 60 seconds.
    QVERIFY(run.waitForFinished(60000));
    // Both streams are joined, so the expected text is found whichever stream the program writes
    // it to.
    QString const output = QString::fromLocal8Bit(run.readAllStandardOutput() + run.readAllStandardError());

    QString const expectedPath = QDir::cleanPath(root.filePath(expected));
    bool const found = beside || installed || override;
    // When a copy exists, the run exits with 0 and prints "plug-in" followed by the chosen path.
    // Otherwise it exits with 1, and only the path itself has to appear.
    QCOMPARE(run.exitCode(), found ? 0 : 1);
    QVERIFY2(output.contains(found ? QStringLiteral("plug-in     ") + expectedPath : expectedPath), qPrintable(output));
    // Qt's own "-plugin" option must not take ours.
    QVERIFY2(!output.contains(QLatin1String("No such plugin")), qPrintable(output));
}

QTEST_MAIN(tst_PluginLoader)
#include "tst_pluginloader.moc"
