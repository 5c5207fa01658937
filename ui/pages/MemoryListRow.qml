import QtQuick

// One row of the memory list: icon, title / meta / summary, and the tag line at the right.
// A click anywhere on the row raises `clicked` with the row's memory id.
Item {
    id: row
    // A sender's text (a letter under hundreds of combining marks) never draws over the
    // neighbouring cards.
    clip: true

    property var record: ({})
    property int row_index: 0
    signal clicked(string id)

    function field(name) {
        var v = record ? record[name] : undefined
        return v === undefined || v === null ? "" : String(v)
    }

    readonly property string tag_text: field("tag_text")
    readonly property bool has_tags: tag_text !== ""
    // The tag line is as wide as its text, held between 60 and 140.
    readonly property real tag_width: has_tags ? Math.min(140, Math.max(60, tagMetrics.advanceWidth)) : 0
    readonly property real column_width: has_tags ? width - 72 - tag_width : width - 62

    height: 62

    TextMetrics {
        id: tagMetrics
        font: tagLine.font
        text: row.tag_text
    }

    Rectangle {
        objectName: "row_background"
        anchors.fill: parent
        radius: 8
        border.width: 0
        color: row.row_index % 2 === 0 ? "#0A0F18" : "#111827"
    }

    PlainLabel {
        objectName: "row_icon"
        x: 12
        y: 8
        width: 28
        height: 46
        maximumLineCount: 1
        text: row.field("icon")
        font.pixelSize: 22
        color: "#E8EDF3"
    }

    Item {
        id: textColumn
        objectName: "row_text_column"
        x: 50
        y: 8
        width: Math.max(0, row.column_width)
        height: 46

        PlainLabel {
            id: titleText
            objectName: "row_title"
            y: 0
            width: textColumn.width
            elide: Text.ElideRight
            maximumLineCount: 1
            text: row.field("title")
            font.pixelSize: 13
            font.weight: 600
            color: "#E8EDF3"
        }
        PlainLabel {
            id: metaText
            objectName: "row_meta"
            y: titleText.y + titleText.implicitHeight + 2
            width: textColumn.width
            elide: Text.ElideRight
            maximumLineCount: 1
            text: row.field("meta")
            font.pixelSize: 11
            color: "#7A8A9F"
        }
        PlainLabel {
            objectName: "row_summary"
            y: metaText.y + metaText.implicitHeight + 2
            width: textColumn.width
            elide: Text.ElideRight
            maximumLineCount: 1
            text: row.field("summary")
            font.pixelSize: 11
            color: "#7A8A9F"
        }
    }

    PlainLabel {
        id: tagLine
        objectName: "memory_row_extra_line"
        visible: row.has_tags
        x: row.width - 12 - row.tag_width
        y: 8
        width: row.tag_width
        height: 46
        verticalAlignment: Text.AlignVCenter
        // Cut at its right edge: the tags drawn are the first ones, in order, and "…" stands
        // for the rest (a count here would be false as soon as the line is cut).
        elide: Text.ElideRight
        maximumLineCount: 1
        text: row.tag_text
        font.pixelSize: 11
        color: "#506070"
    }

    MouseArea {
        objectName: "row_touch"
        anchors.fill: parent
        onClicked: row.clicked(row.field("item_id"))
    }

    Rectangle {
        objectName: "row_separator"
        x: 0
        y: 61
        width: row.width
        height: 1
        color: "#1E2430"
    }
}
