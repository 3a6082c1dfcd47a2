<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1">
<context>
    <name>CalibrationDiff</name>
    <message numerus="yes">
        <source>the same values (%n)</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n values differ</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CalibrationDocument</name>
    <message>
        <source>text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a CDATA section</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a processing instruction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>an entity reference</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a node of type %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: not enough memory to read it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: the module would refuse it: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not well-formed XML: %1 (line %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 between the values (line %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a &lt;%1&gt; element between the values (line %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown key %1 (line %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>an empty value (line %1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not a whole number of 32 bits (line %2)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CalibrationSession</name>
    <message>
        <source>the module is not running</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>node %1 NV 0x%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot create the session journal %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot create a session journal beside %1: every name tried is taken</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot write the session journal %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Session started by %1 on %2 (%3), %n values found</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>, every node read back in %1 ms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, as the module held them when a write began</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>; not read: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot write the session journal %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Session ended, %1 of %n values changed, every node read back</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>; refused by the node: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(unknown)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>taken</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>refused, the node keeps %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>; changed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>; unchanged: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no calibration session is open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Revert to as-found: every value is as found</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Revert to as-found: %n values differ (%1)</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>node %1 refused a write</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not read back: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 holds %2, found %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the module did not load the as-found values (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no dialog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not every value is back: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Revert to as-found failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Revert to as-found done, read back: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>--history= needs a serial number; --history alone lists every instrument</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--date takes a date as YYYY-MM-DD, e.g. 2025-03-04, not &apos;%1&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--interval-months takes a whole number of months from 1 to %1, not &apos;%2&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--date is the date of a document --ingest stores, and none is given</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--ingest, --ingest-journal, --history, --drift, --history-csv and --interval-months work on the calibration history alone; give them without the instrument&apos;s actions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--ingest needs --serial SN: a calibration document does not name its instrument</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--drift KEY needs --serial SN, the instrument whose constant it shows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--interval-months N needs --serial SN, the instrument it is set for</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DateTime</name>
    <message>
        <source>MM/dd/yyyy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>h:mm:ss AP</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Dialog</name>
    <message>
        <source>Data in HBRN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Data in HHVS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Data in HHVS / VHVS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Data in HSEL / VDSH / PDSH</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Data in HCON / VCON</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Data in HVS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Data in CON</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Data in HDSL / VDSL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Data in RHVS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Data in HPSU / VPSU</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable zero</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disable zero</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Data in NSUR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Data in HSUR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Data in VSUR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Data in HVLF / HTDS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Data in NVLF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Data in HVCE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Voltage Range to %1 kV</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Switch HvOn</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>U-nom %1 kV</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>U-nom %1 kV, I-nom %2 mA</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set U-nom to %1 kV?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Incorrect password!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DialogActions</name>
    <message>
        <source>the VLF dialog has no switch &quot;%1&quot; to turn on</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the VLF dialog shows no U-nom button</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the U-nom button is disabled: &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>U-nom button: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the DC callback was given no set point</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the &quot;%1&quot; dialog has no button &quot;%2&quot; to press</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>pressed %1/%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the &quot;%1&quot; dialog has no field &quot;%2&quot; a person can type into</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the field &quot;%1&quot; refused %2 (%3); it still shows %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the node did not take %1 for &quot;%2&quot;: the field shows %3 again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>typed %1 = %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--type %1: nothing to type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the node has not confirmed %1 for &quot;%2&quot;</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DocumentIngest</name>
    <message>
        <source>cannot read the calibration document %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a document names no instrument; give its serial number with --serial</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DriftLimits</name>
    <message>
        <source>%1: %2 (line %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown key %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the key %1 is given twice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the key %1 needs both a warning and an action band</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the key %1 has a warning band (%2) above its action band (%3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the %1 band of %2 is not a whole number of 0 or more: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not valid JSON: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the JSON is not an object of keys</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the key %1 is not an object with &quot;warning&quot; and &quot;action&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the key %1 has an unknown entry %2; it takes &quot;warning&quot; and &quot;action&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a group is written [KEY], not %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>neither [KEY] nor NAME=VALUE: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 stands before the first [KEY]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown entry %1; a key takes warning= and action=</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is given twice for %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot be read: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>larger than %1 bytes; a limits file lists a few keys</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>neither JSON nor INI (it holds binary data)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>neither JSON nor INI (it is not UTF-8 text)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>neither JSON (an object of keys) nor INI ([KEY] groups)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it gives no band</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>warning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>action</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HeadlessRunner</name>
    <message>
        <source>calibration session opened, journal %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1; then %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the module is not running</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HistoryActions</name>
    <message>
        <source>session</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>document</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 month</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 months</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>stored %1 as the calibration of %2 on %3 (%4 values)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 was stored before (%2, %3); not stored again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is calibrated every %2 from now on; next due %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>after its first calibration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no instrument in the history %1 yet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SERIAL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PROFILE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LAST CALIBRATION</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CALIBRATIONS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>INTERVAL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DUE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>STATE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: profile %2, hardware %3, calibrations %4, every %5, due %6%7</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (%2 %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>STARTED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>KIND</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>USER</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>VALUES</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CHANGED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BEYOND A BAND</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--drift: &quot;%1&quot; is not a key of the calibration document (e.g. &quot;U-mains Offset&quot;)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 of %2, oldest first</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FOUND</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LEFT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>STEP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BAND</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>bands of %1 in %2: warning beyond %3, action beyond %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 gives no band for %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 was not written: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>wrote every value of the history to %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HistoryPanel</name>
    <message>
        <source>Serial</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last calibration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Due</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>State</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kind</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Values changed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Constant</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The instrument on the bench</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The calibration history is not open.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No calibration in the history yet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>none of %n</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n: %2</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>session</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>document</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n calibrations of %1</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>; no limits for %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>; steps beyond a band: %n</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>HistorySchema</name>
    <message>
        <source>it holds tables that are not a calibration history (%1); nothing was changed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its schema version table is empty; nothing was changed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it holds schema version %1, newer than this program knows (%2); use a newer workbench</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the database is empty and this role may not create the calibration history&apos;s tables; an administrator must open it once to create the schema</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it holds schema version %1 and this program needs %2; an administrator must open it once to update the schema</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the schema&apos;s step to version %1 failed: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HistoryStore</name>
    <message>
        <source>cannot open the calibration history %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no location given</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Qt&apos;s database driver %1 is not installed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>schema version %1 is not one this program knows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is a folder, not a file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot create the folder %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the database did not open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot store the calibration from %1 in %2: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the calibration history is not open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it has no serial number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it has no digest of its content</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it has no start time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the database refused statement %1 (a failure injected by a test)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the instrument&apos;s row is missing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot read the instruments of %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot read the instrument %1 from %2: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no instrument with the serial number %1 in %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot read the calibrations of %1 from %2: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot read the drift of %1 of %2 from %3: %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no calibration of %1 in %2 holds the key &quot;%3&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot read the last calibration of %1 from %2: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a calibration interval of %1 months is not possible; give 1 or more</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 holds schema version %2, which keeps no intervals</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot store the interval of %1 in %2: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot read the values of %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot write the CSV: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>overdue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>due</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 holds schema version %2, which keeps no reports</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot store the report %1 in %2: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot store the report %1 in %2: its calibration is not stored there</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HostEnvironment</name>
    <message>
        <source>cannot copy %1 to the stick folder %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a write was refused: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>node memory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>lock of the node memory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>configuration store</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>service log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>file imported by %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>session journal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 %2 leads to the %3 %4 of this run, which it would overwrite; nothing was run</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot create the folder of %1 or %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot create the folder of %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the session journal can be written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot create the stick folder %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--faults: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot load the plug-in: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>module_instantiate of %1 returned no module</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not the LON calibration module</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the module does not suit instrument &apos;%1&apos; (hardware %2, network type %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the module failed to initialize%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the module built no &quot;/lon&quot; menu page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>there is no configuration store for the serial number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot store the serial number: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the %1 %2 is not a regular file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>another process</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (process %2 on %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a program</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot lock instrument file %1: cannot write %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>instrument file %1 is in use by %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the instrument takes no changes until %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1; the instrument takes no changes until %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the log can be written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the service log cannot be written, so nothing is changed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot use instrument file %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>there is no instrument profile &apos;%1&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the module is not running</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is the node memory of instrument &apos;%2&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>instrument &apos;%1&apos; did not start: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>instrument &apos;%1&apos; did not start: %2; &apos;%3&apos; did not start again: %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the session was not stored in the calibration history %1 (the instrument has no serial number; give it with --serial); its journal %2 stays the record: store it later with --ingest-journal %2 --serial SN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the session was not stored in the calibration history %1 (%2); its journal %3 stays the record: store it later with --ingest-journal %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1; the sessions of this run stay in their journals and are stored when it can be opened</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the report was written, but not noted in the calibration history: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>JournalIngest</name>
    <message>
        <source>cannot read the session journal %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>there is no such file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is not a file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it holds %1 bytes, more than a journal ever does (%2 at most)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is larger than a journal ever is (%1 bytes at most)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>line %1 is not a JSON object%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>line %1 is not a start line; a session journal begins with one</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the start line (line %1) has no valid time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>line %1 belongs to another session (%2) than the journal&apos;s first line (%3); a journal holds one session</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it holds no lines</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is of the instrument %1, not of %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the instrument gave no serial number; give it with --serial</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>JournalText</name>
    <message>
        <source>the node holds %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 %2 → %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>taken</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>refused</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not taken</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>node %1 NV %2: %3 → %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>node %1 NV %2 written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Service log: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Other module: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Answer: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Outcome: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <source>unknown profile &apos;%1&apos; (known: %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--session-report: no calibration session in this run; it opens with the first action that changes the instrument</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>session report %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Menu</name>
    <message>
        <source>PSU</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ISO</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Burner</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Surge Counters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>VLF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Calibration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HV DC Configuration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cascades</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Test Functions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Alarm Test</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Relax Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BRN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DC</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NodeReadBack</name>
    <message>
        <source>no answer within %1 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>0x%1 (node %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 answered %2 of %3 bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 did not answer</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NumberEdit</name>
    <message>
        <source>%1 to %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>whole numbers only</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>too many decimals</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not yet confirmed by the node</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OtherModulesPanel</name>
    <message>
        <source>Stick: %1
Prints: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ParameterPanel</name>
    <message>
        <source>56 Service mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>7 VLF calibration step</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PlotPanel</name>
    <message>
        <source>Values</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Values of the open dialog</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>last %n min</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Pause</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep the view as it is; values are still collected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save picture...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time before the newest value (s)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (VLF)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paused</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open a node&apos;s dialog, or pick values</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No values picked</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n values</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Instrument %1, saved %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: the picture could not be made</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PNG pictures (*.png)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saved %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Print</name>
    <message>
        <source>Calibration HV Unit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SN: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Printer is still busy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Printer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print is running</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PrintActions</name>
    <message>
        <source>the module printed nothing within %1 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the print failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the print failed (result %1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is a folder, not a file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot read the printed file %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>printed to %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the Info window has no print button (service mode off?)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the module handed the print to no stick</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PrintOutput</name>
    <message>
        <source>cannot create the print folder %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProfilePanel</name>
    <message>
        <source>yes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Description</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hardware</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HV DC control</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Adapter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HV level %1, high power %2, 60 kV/25 uF %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Memory file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Node</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Versions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Switch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shuts the module down and starts it again on the chosen instrument, with that instrument&apos;s own node memory file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Simulated faults</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refuse writes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Every write is answered as not taken and the node keeps its value.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lose answers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This share of the answers to polls never comes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Short answers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The answers of this variable come with bytes missing at their end.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Latency</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Every answer waits this long.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Writes are refused whatever is chosen here: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Switch the instrument</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A calibration session is open. Switching to instrument %1 switches calibration mode off and ends the session. Switch the instrument?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The instrument was not switched:
%1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RecordsLocation</name>
    <message>
        <source>--records &quot;%1&quot; is neither a file path nor a PostgreSQL connection: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--records is empty: give a file path or a PostgreSQL connection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the port &quot;%1&quot; is not a number from 1 to 65535</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown key &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a database this program knows (postgresql:// or a file path)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; in the query is not key=value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it names no database (postgresql://host/DATABASE)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not key=value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the value of %1 has no closing quote</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it names no host (host=...)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it names no database (dbname=...)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no calibration history</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the login name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PostgreSQL database %1 on %2 as %3</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RunSteps</name>
    <message>
        <source>the instrument gave no answer within %1 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the instrument did not answer in full: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot create the folder of %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the node did not take it: the write to %1 was refused</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no calibration session, so nothing is changed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the service menu has no calibration toggle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>calibration mode did not switch on</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>calibration mode did not switch off again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>there is no window for the &quot;%1&quot; dialog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the service menu of %1 has no &quot;%2&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is disabled in the service menu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; opened no dialog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the Info window has no &quot;Load from USB-Stick&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;Load from USB-Stick&quot; did not ask the stick module</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot take a picture for %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot write %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>screenshot %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ServiceLogPanel</name>
    <message>
        <source>File: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SessionDrift</name>
    <message>
        <source>no limits given</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no earlier calibration of this instrument in the history</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no change passes a limit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the history could not be read: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SessionPanel</name>
    <message>
        <source>Key</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>As found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Changed only</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Revert to as-found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Session report...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>As left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No session yet: it opens when Calibration is switched on.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>open since %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 to %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Session by %1, %2: %3 of %4 values changed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Journal file: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Every value is as it was found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Values that differ from those found at %1: %2.
Write the values found back to the nodes?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The values were not all written back:
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Session report</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PDF (*.pdf)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Report saved: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The node refused the latest write and kept this value.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>; %n refused by the node</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>; not read: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find a key</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Each write&apos;s variable and bytes under its values</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1
Journal: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SessionRecord</name>
    <message>
        <source>start</source>
        <comment>kind of a session journal entry</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>end</source>
        <comment>kind of a session journal entry</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>log</source>
        <comment>kind of a session journal entry</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>write</source>
        <comment>kind of a session journal entry</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>outcome</source>
        <comment>kind of a session journal entry</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>module</source>
        <comment>kind of a session journal entry</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>answer</source>
        <comment>kind of a session journal entry</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>revert</source>
        <comment>kind of a session journal entry</comment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SessionReport</name>
    <message>
        <source>Calibration session report</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>still open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Description</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hardware version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serial number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>none</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Started</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ended</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Journal file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Values</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Key</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>As found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>As left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Difference</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Changed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>refused</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No values</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n values changed</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Refused by the node, which kept its value: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not read at the start: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not read at the end: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Journal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No entries</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Calibration session %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Page %1 of %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot write %1: the PDF could not be drawn</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drift since the last calibration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (last calibration %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last calibration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Then</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Step</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Limit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StatePanel</name>
    <message>
        <source> kV</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>State</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HV ready</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Voltage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>voltage %1 kV</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>state %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>VLF U-nom: nothing missing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>VLF U-nom waits for
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Row edits: step %1 opens the 1st</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Row edits: step %1 opens the 2nd</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Row edits: 1st at %1, 2nd at %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StickChooser</name>
    <message>
        <source>Load from USB stick</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No calibration file (*.xml) on the stick %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Calibration files on the stick %1:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Module</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>takes it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>refuses it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Key</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Instrument</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The instrument does not hold this value; the module passes it over.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StickFileReader</name>
    <message>
        <source>names an encoding this reader does not know (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot be read: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>is too large to be a calibration file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>is not valid %1 text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot read %1: no such file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot read %1: not a regular file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is too large to be a calibration file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>does not fit in the memory left to read it (%1 bytes)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 %2</source>
        <comment>a file and why it cannot be read</comment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StickModule</name>
    <message>
        <source>the module is not running</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StickPreview</name>
    <message>
        <source>&quot;%1&quot; = %2 (line %3) is outside what its field holds, %4 to %5</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file is cut short: its document ends unfinished at line %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is given more than once (lines %2); the instrument does not hold it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is given more than once (lines %2); the module offers %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is given more than once (lines %2); each time as the instrument holds it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The module will take it: nothing differs, so there is nothing to load.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The module will take it and offer each value that differs.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The module will refuse it and show nothing: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The module will refuse it with &quot;Invalid file&quot; and load nothing: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The stick module cannot read it, so the module never sees it: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>differ: %1, equal: %2, not held by the instrument: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 against the instrument (key: instrument -&gt; file):</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TrafficPanel</name>
    <message>
        <source>Registrations</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Polls</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Answers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Measurements</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Writes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Module status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Other modules</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dir</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Node</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Index</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kind</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The measurement values that stream while a dialog is open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>all nodes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Follow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep the newest row in view</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>on</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>measurement</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>other module</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>node %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n rows</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n rows</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Everything</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Writes only</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All but measurements</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Values</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ValueActions</name>
    <message>
        <source>%1 (node %2) NV 0x%3</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>exported %n values to %1</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>%1 is empty, not a calibration file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not a calibration file (the module refused it)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: the module says &quot;%2&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>nothing to load from %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>loaded %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 = %2 (holds %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 = %2 (keeps %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not loaded, the module offers no write for it: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the node did not take it: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot set &apos;%1&apos;: unknown key &apos;%2&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot set &apos;%1&apos;: &apos;%2&apos; is not a whole number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot set &apos;%1&apos;: out of its range %2 to %3, nothing written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot set &apos;%1&apos;: the module refused the value (%2), nothing written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no dialog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot set &apos;%1&apos;: &apos;%2&apos; is not held by this instrument (%3), nothing written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>set %1 = %2 (the node held it already)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>set %1 = %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>nothing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot set &apos;%1&apos;: the module offers no write for %2 on this instrument, nothing sent; the node holds %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot set &apos;%1&apos;: the module sent the node its record unchanged, nothing written; the node holds %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the node did not take it: a write for %1 = %2 went out, the node holds %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--revert: no calibration session is open; it opens with the first action that changes the instrument</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>revert to as-found: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>revert to as-found: the nodes hold other values for %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 held %2, holds %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>reverted to the %n values found</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>, not exactly: %1; the module writes back what it shows, so what a record held beyond that (a count between two of the steps it shows) comes back rounded</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WorkbenchLanguage</name>
    <message>
        <source>Qt&apos;s own buttons and file dialogs stay in English: %1 is not in %2 (Debian package qttranslations5-l10n)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WorkbenchWindow</name>
    <message>
        <source>The workbench cannot start:
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LON calibration workbench - %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Service menu &quot;/lon&quot;: switch Calibration on, then open a node&apos;s dialog.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LON traffic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Service log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Host parameters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>State machine</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Instrument</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Other modules</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Session</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Prints go to %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Printed %1 to %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load from USB stick</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Relax mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Relax mode switches calibration mode off and ends the calibration session. Switch relax mode on?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close the workbench</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A calibration session is open. Closing switches calibration mode off and ends the session. Close the workbench?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Live plot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>History</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
