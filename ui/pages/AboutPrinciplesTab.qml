import QtQuick

// The about page's "principles" tab: four cards, each a fixed English heading over a fixed
// English paragraph. Nothing here is translated and nothing reacts to input but the scroll view.
AboutTabBody {
    id: tab

    readonly property var principles: [
        {
            heading: "Person-Centered by Design",
            text: "Current credentialing systems default to distrust — verify, prove, gate, protect against. Keepwell inverts the model: trust the person first. Security lives at the checkpoints you choose, not at the front door. The vault is yours regardless. Nobody needs to know who you are to let you use it."
        },
        {
            heading: "The Whole Person, Not Just Credentials",
            text: "MVRs are more than skills. Confidence, risk-taking, learning from failure — things an LER will never record and a resume will never capture. But you absolutely need to remember them when deciding if you are ready for the next step. Keepwell holds the complete picture: your Visage, your story, your growth."
        },
        {
            heading: "Abundance Over Scarcity",
            text: "Commerce is built on scarcity and the friction underneath it. Supply and demand. Imbalance. That imbalance sets price, motivation, and response. It is the engine of markets — and the architecture most credential systems were designed inside.\n\nBut the digital information age, the Internet, AI, and the evolution of culture toward purpose, meaning, and trust are changing what people expect from the systems that serve them. People want to find and discover. To seek further. To journey and understand. To be met with empathy rather than friction.\n\nWe all carry different constraints and conditions. That is not fair — but it is reality. Lodestar is built to serve all people inside that reality: to lower barriers, not enforce them. Trust first. Serve all. Value the person."
        },
        {
            heading: "Open by Default",
            text: "No authentication. No accounts. No gatekeeping at the front door. Privacy is at the checkpoints you choose when you decide to share outward. The passphrase is yours. The vault is yours. The story is yours."
        }
    ]

    min_width: {
        let widest = 0
        for (let i = 0; i < cards_repeater.count; ++i) {
            const card = cards_repeater.itemAt(i)
            if (card) widest = Math.max(widest, card.min_width)
        }
        return widest
    }

    // Four fixed cards (not a list that grows).
    Repeater {
        id: cards_repeater
        model: tab.principles
        delegate: AboutCard {
            required property var modelData
            objectName: "principle_card"
            width: parent ? parent.width : 0
            heading: modelData.heading

            PlainLabel {
                objectName: "principle_text"
                width: parent.width
                wrapMode: Text.WordWrap
                text: modelData.text
            }
        }
    }
}
