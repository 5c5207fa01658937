import QtQuick
import QtTest
import Keepwell

TestCase {
    name: "AppShellWindow"

    function test_fixed_size_and_title() {
        var shell = createTemporaryObject(Qt.createComponent("qrc:/qt/qml/Keepwell/AppShell.qml"), null, { visible: false })
        verify(shell !== null, "AppShell loads")
        compare(shell.width, 1240)
        compare(shell.height, 820)
        compare(shell.minimumWidth, shell.maximumWidth)
        compare(shell.minimumHeight, shell.maximumHeight)
        compare(shell.title, "Keepwell")
    }
}
