/*
 * Produces French street names and district names for the town generator from fixed word lists,
 * driven by a small deterministic generator. Random::next scrambles a counter into 64-bit values,
 * and between and unit derive bounded integers and doubles from it, so a given starting state
 * always yields the same names. StreetNamer::next joins a street kind chosen by role with a name
 * part chosen by weighted category, and remembers every name it returns in used_ so one namer
 * never returns the same name twice. districtNames shuffles a copy of the district list on each
 * call, keeps the first entry in front, and numbers names once the list wraps.
 */
#include "FrenchNames.h"

#include <array>

namespace towngen {

// state_ advances by a fixed increment on every call, and three xor-shift and multiply rounds then
// mix it, so consecutive states give unrelated-looking outputs.
std::uint64_t Random::next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The range is inclusive: between(0, 3) returns next() % 4, that is 0 to 3. When hi <= lo it
// returns lo without drawing, so the sequence does not advance.
int Random::between(int lo, int hi) {
    if (hi <= lo) return lo;
    return lo + int(next() % std::uint64_t(hi - lo + 1));
}

double Random::unit() {
    // next() >> 11 keeps the top 53 bits, and multiplying by 1 / 2^53 maps them into [0, 1), never
    // reaching 1.0.
    return double(next() >> 11) * (1.0 / 9007199254740992.0);
}

namespace {

// People streets are named after, written as they follow the street kind.
const char* const kPeople[] = {
    "Victor Hugo",
    "Jean Jaurès",
    "Gambetta",
    "Jules Ferry",
    "Pasteur",
    "Émile Zola",
    "Voltaire",
    "Jean Moulin",
    "du Général de Gaulle",
    "du Maréchal Foch",
    "Georges Clemenceau",
    "Carnot",
    "Anatole France",
    "Paul Bert",
    "Jean-Jacques Rousseau",
    "Molière",
    "Racine",
    "Corneille",
    "La Fontaine",
    "Lamartine",
    "Alfred de Musset",
    "George Sand",
    "Alphonse Daudet",
    "Frédéric Mistral",
    "Louis Blériot",
    "Marcel Pagnol",
    "Jules Verne",
    "Aristide Briand",
    "Albert Camus",
    "Condorcet",
    "Diderot",
    "Montesquieu",
    "Denis Papin",
    "Ampère",
    "Marie Curie",
    "Pierre Curie",
    "Louis Braille",
    "Parmentier",
    "Lavoisier",
    "Buffon",
    "Colbert",
    "Turgot",
    "Vauban",
    "Sully",
    "Richelieu",
    "Henri IV",
    "Saint-Louis",
    "Jeanne d'Arc",
    "Du Guesclin",
    "Bayard",
    "Lafayette",
    "Mirabeau",
    "Danton",
    "Hoche",
    "Kléber",
    "Marceau",
    "Desaix",
    "Masséna",
    "Lannes",
    "Murat",
    "Ney",
    "Berlioz",
    "Bizet",
    "Debussy",
    "Ravel",
    "Gounod",
    "Massenet",
    "Chopin",
    "Rameau",
    "Lully",
    "Claude Monet",
    "Renoir",
    "Cézanne",
    "Degas",
    "Delacroix",
    "Ingres",
    "Courbet",
    "Millet",
    "Rodin",
    "Charles Péguy",
    "Paul Éluard",
    "Louis Aragon",
    "Jacques Prévert",
    "Arthur Rimbaud",
    "Paul Verlaine",
    "Baudelaire",
    "Stendhal",
    "Balzac",
    "Flaubert",
    "Maupassant",
    "Chateaubriand",
    "Alexandre Dumas",
    "Edmond Rostand",
    "Jean Giono",
    "Colette",
    "Saint-Exupéry",
    "Roland Garros",
    "Jean Mermoz",
    "Hélène Boucher",
    "Louise Michel",
    "Olympe de Gouges",
    "Simone Veil",
    "Pierre Mendès France",
    "Léon Blum",
    "Jean Monnet",
    "Robert Schuman",
    "Félix Faure",
    "Sadi Carnot",
    "Raymond Poincaré",
    "Paul Doumer",
    "Gaston Doumergue",
    "Émile Loubet",
    "Armand Fallières",
    "Alexandre Ribot",
    "Camille Desmoulins",
    "Étienne Marcel",
    "Ambroise Paré",
    "Claude Bernard",
    "Xavier Bichat",
    "René Laennec",
    "Bernard Palissy",
    "Blaise Pascal",
    "René Descartes",
    "Montaigne",
    "Rabelais",
    "Ronsard",
    "Du Bellay",
    "Clément Marot",
    "François Villon",
    "Boileau",
    "Fénelon",
    "Bossuet",
    "Vincent de Paul",
    "Abbé Grégoire",
    "Jean Bart",
    "Surcouf",
    "Duguay-Trouin",
    "La Pérouse",
    "Bougainville",
    "Cartier",
    "Champlain",
    "Dupleix",
    "Montcalm",
    "Lyautey",
    "Leclerc",
    "Koenig",
    "Juin",
    "de Lattre",
};

// Things and places, with their article.
const char* const kThings[] = {
    "de la Paix",      "des Lilas",        "du Moulin",         "de l'Église",
    "des Écoles",      "de la Gare",       "du Marché",         "de la Mairie",
    "des Tilleuls",    "des Acacias",      "des Peupliers",     "des Platanes",
    "des Marronniers", "des Chênes",       "des Érables",       "des Saules",
    "des Roses",       "des Jonquilles",   "des Violettes",     "des Bleuets",
    "des Coquelicots", "des Mimosas",      "du Château",        "du Pont",
    "de la Fontaine",  "du Puits",         "du Lavoir",         "de la Forge",
    "des Tanneurs",    "des Tisserands",   "des Potiers",       "des Charrons",
    "des Bouchers",    "des Boulangers",   "des Orfèvres",      "du Four",
    "de la Halle",     "des Remparts",     "de la Porte Neuve", "du Vieux Pont",
    "de la Poste",     "du Stade",         "du Cimetière",      "de l'Hôpital",
    "du Collège",      "du Lycée",         "de la Piscine",     "des Jardins",
    "du Parc",         "du Bois",          "de la Forêt",       "des Prés",
    "des Champs",      "des Vignes",       "des Vergers",       "du Verger",
    "des Sources",     "de la Rivière",    "du Ruisseau",       "de l'Étang",
    "du Canal",        "des Îles",         "de la Colline",     "du Coteau",
    "de la Côte",      "du Plateau",       "de la Vallée",      "du Val",
    "des Sablons",     "des Carrières",    "des Moulins",       "de la Tour",
    "du Beffroi",      "du Calvaire",      "de la Croix",       "des Capucins",
    "des Cordeliers",  "des Carmes",       "des Ursulines",     "des Bénédictins",
    "du Prieuré",      "de l'Abbaye",      "du Presbytère",     "de la Liberté",
    "de l'Égalité",    "de la Fraternité", "de la République",  "de la Nation",
    "de l'Europe",     "des Alpes",        "des Pyrénées",      "de Bretagne",
    "de Normandie",    "de Provence",      "d'Alsace",          "de Lorraine",
    "de Bourgogne",    "de Champagne",     "d'Auvergne",        "du Nord",
    "du Midi",         "du Levant",        "du Couchant",       "du Soleil",
    "des Étoiles",     "de l'Aurore",      "des Hirondelles",   "des Alouettes",
    "des Mésanges",    "des Rossignols",   "des Fauvettes",     "des Pinsons",
    "du Coq",          "de l'Ormeau",      "du Grand Chêne",    "des Vieilles Vignes",
    "du Pressoir",     "des Granges",      "de la Ferme",       "du Colombier",
    "de la Bergerie",  "des Écuries",      "du Manège",         "de la Chapelle",
    "du Couvent",      "des Trois Rois",   "des Quatre Vents",  "du Bac",
    "des Mariniers",   "des Pêcheurs",     "du Port",           "des Bateliers",
    "du Quai",         "de la Digue",      "de l'Écluse",
};

// Surnames with a title or a saint's name: "Rue du Docteur Martin", "Rue Saint-Éloi".
const char* const kTitles[] = {"du Docteur",   "du Professeur", "du Capitaine",  "du Colonel", "de l'Abbé",
                               "du Président", "du Commandant", "du Lieutenant", "du Sergent", "de Maître"};
// Paired with kTitles through one index over every title and surname combination in
// StreetNamer::next.
const char* const kSurnames[] = {
    "Martin",    "Bernard",   "Dubois",  "Thomas",    "Robert",   "Richard",  "Petit",     "Durand",   "Leroy",
    "Moreau",    "Simon",     "Laurent", "Lefebvre",  "Michel",   "David",    "Bertrand",  "Roux",     "Vincent",
    "Fournier",  "Morel",     "Girard",  "André",     "Mercier",  "Dupont",   "Lambert",   "Bonnet",   "François",
    "Legrand",   "Garnier",   "Faure",   "Blanc",     "Guérin",   "Henry",    "Roussel",   "Nicolas",  "Perrin",
    "Morin",     "Mathieu",   "Clément", "Gauthier",  "Dumont",   "Fontaine", "Chevalier", "Robin",    "Masson",
    "Sanchez",   "Boyer",     "Denis",   "Lemaire",   "Duval",    "Joly",     "Gautier",   "Roger",    "Roche",
    "Roy",       "Noël",      "Meyer",   "Lucas",     "Meunier",  "Jean",     "Perez",     "Marchand", "Dufour",
    "Blanchard", "Marie",     "Barbier", "Brun",      "Dumas",    "Brunet",   "Schmitt",   "Leroux",   "Colin",
    "Fernandez", "Pierre",    "Renard",  "Arnaud",    "Rolland",  "Caron",    "Aubert",    "Giraud",   "Leclerc",
    "Vidal",     "Bourgeois", "Renaud",  "Lemoine",   "Picard",   "Gaillard", "Philippe",  "Leclercq", "Lacroix",
    "Fabre",     "Dupuis",    "Olivier", "Rodriguez", "Da Silva", "Hubert",   "Louis",     "Charles",  "Guillot",
    "Rivière"};
// Each entry is used whole as the name part, as in "Rue Saint-Éloi".
const char* const kSaints[] = {
    "Saint-Éloi",       "Saint-Martin",      "Saint-Jacques", "Saint-Nicolas",    "Saint-Vincent", "Saint-Roch",
    "Saint-Jean",       "Saint-Pierre",      "Saint-Paul",    "Saint-Antoine",    "Saint-Georges", "Saint-Hilaire",
    "Saint-Germain",    "Saint-Denis",       "Saint-Laurent", "Saint-Sébastien",  "Sainte-Anne",   "Sainte-Catherine",
    "Sainte-Claire",    "Sainte-Marguerite", "Saint-Blaise",  "Saint-Fiacre",     "Saint-Marc",    "Saint-Luc",
    "Saint-Thomas",     "Saint-Honoré",      "Saint-Gilles",  "Saint-Benoît",     "Saint-Bernard", "Saint-François",
    "Sainte-Geneviève", "Sainte-Cécile",     "Saint-Étienne", "Saint-Christophe", "Saint-Michel",  "Saint-Léonard"};

// The first entry keeps its place in districtNames, so it always names the first district.
const char* const kDistricts[] = {
    "Centre-Ville",  "Saint-Michel",     "Les Capucins",      "La Gare",
    "Le Port",       "Les Chartreux",    "Saint-Pierre",      "Bellevue",
    "Les Minimes",   "La Roseraie",      "Le Faubourg",       "Les Tanneries",
    "Montplaisir",   "La Croix-Blanche", "Les Prés",          "Le Mail",
    "Saint-Jacques", "Les Cordeliers",   "La Madeleine",      "Le Vieux Bourg",
    "Les Arènes",    "La Citadelle",     "Les Remparts",      "Beauséjour",
    "Bel-Air",       "Les Coteaux",      "La Plaine",         "Le Val Fleuri",
    "Les Sablons",   "Saint-Martin",     "Sainte-Anne",       "Saint-Roch",
    "Les Moulins",   "La Fontaine",      "Les Vignes",        "Le Champ de Foire",
    "La Forge",      "Les Hauts",        "Le Plateau",        "La Butte",
    "Les Jardins",   "Le Parc",          "La Source",         "Les Îles",
    "Le Grand Pré",  "Les Aubépines",    "La Chênaie",        "Les Tilleuls",
    "Saint-Éloi",    "Saint-Laurent",    "Notre-Dame",        "Les Ursulines",
    "Le Prieuré",    "L'Abbaye",         "La Bergerie",       "Les Granges",
    "Le Colombier",  "La Tour",          "Le Beffroi",        "Les Halles",
    "Le Marché",     "La Grande Rue",    "Les Faubourgs Sud", "Les Faubourgs Nord",
};

// Picks the street kind word that starts a name; only the role and the draws from r decide it.
std::string kindFor(StreetRole role, Random& r) {
    switch (role) {
        case StreetRole::Main:
            // between(0, 2) is nonzero two times in three, so main streets are Avenue two thirds
            // of the time and Cours otherwise.
            return r.between(0, 2) ? "Avenue" : "Cours";
        case StreetRole::Ring:
            return "Boulevard";
        case StreetRole::Short: {
            static const std::array<const char*, 4> k = {"Impasse", "Passage", "Allée", "Rue"};
            return k[std::size_t(r.between(0, 3))];
        }
        case StreetRole::Outskirts: {
            static const std::array<const char*, 4> k = {"Chemin", "Route", "Rue", "Allée"};
            return k[std::size_t(r.between(0, 3))];
        }
        default: {
            // Repeated entries act as weights: Rue fills 12 of the 20 slots, Avenue and Allée 2
            // each, and the other kinds 1 each.
            static const std::array<const char*, 20> k = {
                "Rue", "Rue", "Rue",    "Rue",    "Rue",   "Rue",   "Rue",     "Rue",     "Rue",    "Rue",
                "Rue", "Rue", "Avenue", "Avenue", "Allée", "Allée", "Impasse", "Passage", "Chemin", "Square"};
            return k[std::size_t(r.between(0, 19))];
        }
    }
}

}  // namespace

std::string StreetNamer::next(StreetRole role) {
    constexpr std::size_t nPeople = std::size(kPeople), nThings = std::size(kThings);
    // Each pass draws a whole new name; the loop ends only when a name not yet in used_ comes up.
    for (int attempt = 0;; ++attempt) {
        constexpr std::size_t nTitled = std::size(kTitles) * std::size(kSurnames), nSaints = std::size(kSaints);
        std::string kind = kindFor(role, random_);
        // Famous people and places mostly; titled surnames and saints now and then.
        const int category = random_.between(0, 99);
        std::string part;
        // With category between 0 and 99: 0 to 39 is a person (40%), 40 to 77 a thing or place
        // (38%), 78 to 91 a titled surname (14%), and 92 to 99 a saint (8%).
        if (category < 40) {
            part = kPeople[random_.next() % nPeople];
        } else if (category < 78) {
            part = kThings[random_.next() % nThings];
        } else if (category < 92) {
            // pick % (title count) chooses the title and pick / (title count) chooses the surname.
            // With the ten titles, pick 23 gives kTitles[3] and kSurnames[2], so the name part is
            // "du Colonel Dubois".
            std::size_t pick = std::size_t(random_.next() % nTitled);
            part = std::string(kTitles[pick % std::size(kTitles)]) + " " + kSurnames[pick / std::size(kTitles)];
        } else {
            part = kSaints[random_.next() % nSaints];
        }
        std::string name = kind + " " + part;
        // After 40 failed attempts a suffix widens the choice: " Prolongée" on odd attempts and "
        // Haute" on even ones. After 80, the attempt number is also appended, as in "... Prolongée
        // 81".
        if (attempt > 40) name += attempt % 2 ? " Prolongée" : " Haute";
        if (attempt > 80) name += " " + std::to_string(attempt);
        // insert reports false for a name already handed out, and that name is discarded. Only
        // accepted names are remembered.
        if (used_.insert(name).second) return name;
    }
}

std::vector<std::string> districtNames(Random& random, std::size_t count) {
    // A copy of the list is shuffled, so every call starts from the same order before the shuffle.
    std::vector<std::string> pool(std::begin(kDistricts), std::end(kDistricts));
    // The centre keeps its name; the others are shuffled.
    for (std::size_t i = pool.size() - 1; i > 1; --i)
        std::swap(pool[i], pool[1 + random.next() % i]);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < count; ++i) {
        std::string n = pool[i % pool.size()];
        // Past the end of the pool, names repeat with a round number: with n names, entry n is the
        // first shuffled name plus " 2", and entry 2n gets " 3". A count of 0 returns an empty
        // list.
        if (i >= pool.size()) n += " " + std::to_string(i / pool.size() + 1);
        out.push_back(n);
    }
    return out;
}

}  // namespace towngen
