import QtQuick

// A list model that follows an array of row records by position, for the inbox page's lists:
// when the array is replaced, the row at each position takes the new values of only the fields
// that changed (its delegate redraws just those), rows are added or removed at the end to match,
// and the view keeps its scroll position. Every field is held as a text.
ListModel {
    id: model

    // The row records (maps) to follow, and the names of the fields to take from each.
    property var rows: []
    property var fields: []

    onRowsChanged: sync()
    Component.onCompleted: sync()

    function plain(record) {
        var out = {}
        for (var f = 0; f < fields.length; ++f) {
            var v = record ? record[fields[f]] : undefined
            out[fields[f]] = v === undefined || v === null ? "" : String(v)
        }
        return out
    }

    function sync() {
        var n = rows ? rows.length : 0
        if (count > n) remove(n, count - n)
        var kept = count
        for (var i = 0; i < kept; ++i) {
            var row = plain(rows[i])
            var old = get(i)
            for (var f = 0; f < fields.length; ++f) {
                var name = fields[f]
                if (old[name] !== row[name]) setProperty(i, name, row[name])
            }
        }
        if (n > kept) {
            var added = []
            for (var j = kept; j < n; ++j) added.push(plain(rows[j]))
            append(added)
        }
    }
}
